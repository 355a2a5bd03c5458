/*
 * Builds the settlement receipt: a report module over the receipt layout with two data
 * connections, a one-row header and the settled orders. The data is read from the stored record by
 * its number or, when the run kept no record, taken from the run's result in memory. The header
 * row is assembled from the settlement, the issuing pharmacy and the billing settings' city.
 * documento generates the report and may add a PIX QR code and its copy-and-paste line. mostra
 * shows the document, gera returns it, and nomeDoArquivo names its file.
 */
#include "settlement/windows/Comprovante.h"

#include "data/Connection.h"
#include "data/SqlText.h"
#include "data/ValorPorExtenso.h"
#include "billing/Configuracoes.h"
#include "billing/Pix.h"
#include "reports/Emitente.h"
#include "reports/PageFlow.h"
#include "reports/ReportModule.h"
#include "settlement/Registro.h"

#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace Comprovante {

// The name generate looks up inside the layout; documento throws when the layout has no report by
// this name.
const QString Relatorio = QStringLiteral("rptComprovanteQuitacao");

namespace {

// Where and when it was issued, "<cidade>, 11 de dezembro de 2026": the city of the module's
// billing settings (the suite's tables that the module reads hold the pharmacy's none); the date
// alone when no city is known.
QString localEData(Connection &central, const QDate &data)
{
    // The locale is fixed to Brazilian Portuguese, so the month is spelled in Portuguese whatever
    // the system locale is.
    const QString dia = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(data, QStringLiteral("d 'de' MMMM 'de' yyyy"));
    // Settings are read only when available; otherwise the city stays empty and the date stands
    // alone.
    const QString cidade =
        ConfiguracoesDados::disponivel(central) ? ConfiguracoesDados::le(central).pix.cidade.trimmed() : QString();
    return cidade.isEmpty() ? dia : cidade + QStringLiteral(", ") + dia;
}

// The settlement as the receipt's one-row connection, with the pharmacy of the workstation where
// it was made (or, where the run knew none, a stored logon, of the user who made it).
RowSet cabecalho(Connection &central, const Registro::Quitacao &q)
{
    const Emitente emitente = Emitente::le(central, q.estacao, q.usuario);
    RowSet rs;
    // The header is positional: these 20 names and the 20 values appended below must stay in the
    // same order.
    const QStringList nomes = {QStringLiteral("CODQUITACAO"), QStringLiteral("FARMACIA"), QStringLiteral("IDENTIFICACAO"),
                               QStringLiteral("SITUACAO"), QStringLiteral("CONVENIO"), QStringLiteral("DATAINICIAL"),
                               QStringLiteral("DATAFINAL"), QStringLiteral("DATAPAGAMENTO"), QStringLiteral("CAIXASESSAO"),
                               QStringLiteral("USUARIO"), QStringLiteral("DATAHORA"), QStringLiteral("VALORTOTAL"),
                               QStringLiteral("FORMAPAGAMENTO"), QStringLiteral("RECEBIDO"), QStringLiteral("EXTENSO"),
                               QStringLiteral("JAPAGOS"), QStringLiteral("LOCALDATA"), QStringLiteral("MARCA"),
                               QStringLiteral("NAESTACAO"), QStringLiteral("ARQUIVO")};
    for (const QString &n : nomes)
        rs.fields << Field{n};
    // The cash-register line appears only when the settlement posted cash movements.
    const QString caixa = q.movimentos > 0 ? QStringLiteral("Lançado no caixa %1, sessão %2").arg(q.caixa, q.sessao)
                                           : QString();
    const Decimal recebido = q.recebido();
    // The value of the already-paid orders is formatted in the default locale, while the PIX line
    // in documento uses pt-BR explicitly.
    const QString valorJaPagos = q.totalJaPagos.toDisplayText(QLocale(), 2);
    // Zero already-paid orders leaves the field empty; one uses the singular sentence and more the
    // plural, e.g. 3 orders give "Dos pedidos acima, 3 (R$ …) já estavam pagos…".
    const QString jaPagos =
        q.jaPagos == 1 ? QStringLiteral("Dos pedidos acima, 1 (R$ %1) já estava pago e só recebeu a nova data de pagamento.")
                             .arg(valorJaPagos)
        : q.jaPagos > 1 ? QStringLiteral("Dos pedidos acima, %1 (R$ %2) já estavam pagos e só receberam a nova data de "
                                         "pagamento.")
                              .arg(q.jaPagos)
                              .arg(valorJaPagos)
                        : QString();
    // Empty unless the settlement was reversed, in which case it gives when, by whom and why.
    const QString situacao =
        q.estornada() ? QStringLiteral("ESTORNADA em %1 por %2: %3")
                            .arg(q.estornoDataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")), q.estornoUsuario,
                                 q.estornoMotivo)
                      : QString();
    // An empty pharmacy name falls back to "Farmácia"; a reversed settlement also gets the "SEM
    // VALOR" mark, and a blank station leaves the station suffix empty.
    rs.rows << QVector<QVariant>{q.codigo,
                                 emitente.farmacia.isEmpty() ? QStringLiteral("Farmácia") : emitente.farmacia,
                                 emitente.linhaCnpj(),
                                 situacao,
                                 q.convenio,
                                 q.dataInicial,
                                 q.dataFinal,
                                 q.pagamento,
                                 caixa,
                                 q.usuario,
                                 q.dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                 QVariant::fromValue(q.total),
                                 q.formaPag.trimmed().isEmpty() ? QString() : QStringLiteral("Forma de pagamento: ") + q.formaPag,
                                 QVariant::fromValue(recebido),
                                 valorPorExtenso(recebido),
                                 jaPagos,
                                 localEData(central, q.dataHora.date()),
                                 q.estornada() ? QStringLiteral("ESTORNADA — SEM VALOR") : QString(),
                                 q.estacao.trimmed().isEmpty() ? QString() : QStringLiteral(", estação ") + q.estacao.trimmed(),
                                 nomeDoArquivo(q)};
    return rs;
}

RowSet pedidos(Connection &central, int codigo)
{
    // A recorded settlement's orders come from the record's own query by its code.
    return central.query(Registro::Sql::pedidos(codigo));
}

// The orders of a settlement that kept no record, as the record's query would give them.
RowSet pedidos(const QList<Registro::PedidoQuitado> &lista)
{
    RowSet rs;
    for (const QString &n : {QStringLiteral("DATAPEDIDO"), QStringLiteral("ESTACAO"), QStringLiteral("NPEDIDO"),
                             QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("CODMOVCX")})
        rs.fields << Field{n};
    // A cash-movement code of zero becomes a null value, so the receipt shows no movement for that
    // order.
    for (const Registro::PedidoQuitado &p : lista)
        rs.rows << QVector<QVariant>{p.data, p.pedido.estacao(), p.pedido.numero().toLongLong(), p.nome, QVariant::fromValue(p.valor),
                                     p.codmovcx != 0 ? QVariant(p.codmovcx) : QVariant()};
    return rs;
}

}

std::unique_ptr<ReportModule> modulo(Connection &central, int codigo)
{
    // The connections are lambdas evaluated when the report runs, so the data is read at that
    // moment; the raw pointer means the module must not outlive `central`.
    auto rm = std::make_unique<ReportModule>(QStringLiteral(":/reports/rptQuitacao.rav"));
    Connection *db = &central;
    rm->addConnection(QStringLiteral("rdsQuitacao"),
                      [db, codigo] { return cabecalho(*db, Registro::le(*db, codigo)); });
    rm->addConnection(QStringLiteral("rdsPedidosQuitados"), [db, codigo] { return pedidos(*db, codigo); });
    return rm;
}

std::unique_ptr<ReportModule> modulo(Connection &central, const MotorQuitacao::Resultado &feita)
{
    // A non-zero code means a record exists, and the stored version is used; only code 0 uses the
    // in-memory result, which the lambdas capture by copy.
    if (feita.codigo != 0)
        return modulo(central, feita.codigo);
    auto rm = std::make_unique<ReportModule>(QStringLiteral(":/reports/rptQuitacao.rav"));
    Connection *db = &central;
    rm->addConnection(QStringLiteral("rdsQuitacao"), [db, q = feita.quitacao] { return cabecalho(*db, q); });
    rm->addConnection(QStringLiteral("rdsPedidosQuitados"), [lista = feita.pedidos] { return pedidos(lista); });
    return rm;
}

namespace {

// The transaction id is derived from "QUIT" and the code, e.g. code 42 goes to Pix::txidDe as
// "QUIT42".
QString txid(const Registro::Quitacao &q) { return Pix::txidDe(QStringLiteral("QUIT%1").arg(q.codigo)); }

QString pix(Connection &central, const Registro::Quitacao &q)
{
    // A reversed settlement is owed no more, and one without a record has no number to name it by.
    if (q.codigo <= 0 || q.total.isZero() || q.estornada() || !ConfiguracoesDados::disponivel(central))
        return {};
    const RecebedorPix r = ConfiguracoesDados::le(central).pix;
    // Without a complete receiver (key, name, city) no payload is built.
    if (!r.completo())
        return {};
    try {
        return Pix::payload({r.chave, r.nome, r.cidade, q.total, txid(q)});
    } catch (const std::invalid_argument &) {
        return {};
    }
}

ReportDocument documento(ReportModule &rm, Connection &central, const Registro::Quitacao &q)
{
    std::optional<ReportDocument> doc = rm.generate(Relatorio);
    if (!doc)
        throw std::runtime_error("The receipt's layout is missing from the program");
    if (const QString payload = pix(central, q); !payload.isEmpty()) {
        // The payload appears twice, under the QR image and as a closing text line, so it can be
        // copied from either.
        appendImageBlock(*doc, Pix::qrCode(payload, 8), 4.0,
                         {QStringLiteral("Pague com PIX: R$ ") + q.total.toDisplayText(QLocale(QLocale::Portuguese, QLocale::Brazil), 2),
                          QStringLiteral("PIX copia e cola:")},
                         payload);
        doc->closing << ReportTextLine{QStringLiteral("PIX copia e cola: ") + payload, {8, false}, Qt::AlignLeft};
    }
    return *doc;
}

void mostra(ReportModule &rm, Connection &central, const Registro::Quitacao &q)
{
    // The page-progress callback is not used; the whole document is built inside run.
    rm.run([&](const std::function<void(int)> &) { return documento(rm, central, q); });
}

}

ReportDocument gera(Connection &central, int codigo)
{
    // The record is read here for the PIX decision, and again by the header connection when the
    // report generates.
    return documento(*modulo(central, codigo), central, Registro::le(central, codigo));
}

QString nomeDoArquivo(const Registro::Quitacao &q)
{
    QString convenio = q.convenio.trimmed();
    // Compiled once; each run of path-forbidden characters or whitespace becomes one hyphen, e.g.
    // convênio "ABC S/A" with code 42 gives "comprovante-42-ABC-S-A".
    static const QRegularExpression proibidos(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    convenio.replace(proibidos, QStringLiteral("-"));
    // Without a record number, the settlement's timestamp in yyyyMMdd-HHmmss form names the file
    // instead.
    const QString qual = q.codigo > 0 ? QString::number(q.codigo) : q.dataHora.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QStringLiteral("comprovante-%1-%2").arg(qual, convenio);
}

void mostra(Connection &central, int codigo)
{
    mostra(*modulo(central, codigo), central, Registro::le(central, codigo));
}

void mostra(Connection &central, const MotorQuitacao::Resultado &feita)
{
    // With a code, the settlement is reread from the database so the receipt matches the stored
    // record; without one, the run's own copy is used.
    const Registro::Quitacao q = feita.codigo != 0 ? Registro::le(central, feita.codigo) : feita.quitacao;
    mostra(*modulo(central, feita), central, q);
}

// Exposes the same transaction id the receipt's PIX payload carries.
QString txidDaQuitacao(const Registro::Quitacao &q) { return txid(q); }

}
