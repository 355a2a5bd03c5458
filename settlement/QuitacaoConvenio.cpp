/*
 * Builds the SQL texts for a convênio's orders in a period, checks for orders of that convênio
 * still of type 'Pedido' there, and settles the period. verificaPedidosAbertos lists or counts
 * those orders, and mensagemAbertos turns the result into the refusal shown to the user.
 * QuitaConvenio describes the settlement as a Roteiro and hands it to MotorQuitacao::executa,
 * which reads the orders with the period condition before running the PAGO update.
 */
#include "settlement/QuitacaoConvenio.h"

#include "data/CentralData.h"
#include "data/InterfaceData.h"
#include "data/SqlText.h"
#include "settlement/Rastro.h"

#include <QLocale>

#include <optional>


using SqlText::quoted;

namespace QuitacaoConvenio {

namespace Sql {

namespace {
// Shared tail of the listing and the count, so the fallback count selects exactly the rows the
// listing would have returned.
QString filtroAbertos(const QString &convenio, const QString &di, const QString &df)
{
    return QStringLiteral(" from PEDIDOS WHERE CONVENIO = '") + quoted(convenio) +
           QStringLiteral("' and DATAPEDIDO between '") + di + QStringLiteral("' and '") + df + QStringLiteral("'") +
           QStringLiteral(" AND TIPOPEDIDO = 'Pedido'");
}
}

QString pedidosAbertos(const QString &convenio, const QString &di, const QString &df)
{
    return QStringLiteral("Select ESTACAO, NPEDIDO, VENDEDOR, CONVENIO, DATAPEDIDO") + filtroAbertos(convenio, di, df);
}

QString contaPedidosAbertos(const QString &convenio, const QString &di, const QString &df)
{
    return QStringLiteral("Select count(*) QTDE") + filtroAbertos(convenio, di, df);
}

// di, df and pagamento arrive already formatted by SqlText::dateMDY; the range matches
// condicaoDoPeriodo's BETWEEN.
QString marcaPedidosPagos(const QString &convenio, const QString &pagamento, const QString &di, const QString &df)
{
    return QStringLiteral("Update PEDIDOS set PAGO = 'T', DATAPAGAMENTO = '") + pagamento +
           QStringLiteral("' where CONVENIO = '") + quoted(convenio) +
           QStringLiteral("' and CONVENIO IS NOT NULL and CONVENIO <> ''") + QStringLiteral(" and DATAPEDIDO >= '") + di +
           QStringLiteral("' and DATAPEDIDO <= '") + df + QStringLiteral("' and TIPOPEDIDO = 'Pedido'");
}

// Serves both as the engine's read condition and as the list's WHERE, so every listed key is found
// among the orders read.
QString condicaoDoPeriodo(const QString &convenio, const QString &di, const QString &df)
{
    return QStringLiteral("CONVENIO = '") + quoted(convenio) +
           QStringLiteral("'  and CONVENIO IS NOT NULL and CONVENIO <> ''  AND DATAPEDIDO BETWEEN '") + di +
           QStringLiteral("' and '") + df + QStringLiteral("' and TIPOPEDIDO = 'Pedido'");
}

// One column only: the engine maps each text back to an order it read, or splits it after two
// characters when none matches.
QString listaPedidos(const QString &convenio, const QString &di, const QString &df)
{
    return QStringLiteral("Select ESTACAO||NPEDIDO as PEDIDO from PEDIDOS WHERE ") + condicaoDoPeriodo(convenio, di, df);
}

}

// Fills `quais` only when it is not null; a failed listing is reported through `avisa` and the
// count is taken on the second connection instead.
Abertos verificaPedidosAbertos(InterfaceData &dm2, const QString &convenio, const QString &di, const QString &df,
                               const std::function<void(const QString &)> &avisa, QList<PedidoAberto> *quais)
{
    dm2.aguardaPreparo();
    FreeQuery &q = dm2.SQLQuery1;
    const QString sql = Sql::pedidosAbertos(convenio, di, df);
    q.close();
    q.setSql(sql);
    // Left empty only when the listing threw, which tells that case apart from a listing of zero
    // rows.
    std::optional<int> n;
    try {
        q.open();
        // The rows are the orders the count would count, with the same conditions: over a network
        // that saves its round trips.
        n = q.rowCount();
        // With `quais` null the loop does not run, and rowCount alone gives the answer.
        for (q.first(); quais && !q.eof(); q.next())
            *quais << PedidoAberto{ChavePedido(q.text(QStringLiteral("ESTACAO")).trimmed(), q.text(QStringLiteral("NPEDIDO")).trimmed()),
                                   q.text(QStringLiteral("VENDEDOR")).trimmed(), q.value(QStringLiteral("DATAPEDIDO")).toDate()};
    } catch (const DatabaseError &) {
        avisa(QStringLiteral("Erro tentando executar o seguinte comando: ") + QChar(13) + sql);
    }
    q.close();
    if (!n) {
        // The orders could not be listed: the database counts them with the same conditions.
        const RowSet contagem = dm2.SQLConnection2.query(Sql::contaPedidosAbertos(convenio, di, df));
        // A count that returns no row is taken as zero open orders.
        n = contagem.rows.isEmpty() ? 0 : contagem.rows.first().value(0).toInt();
    }
    return *n == 0 ? Abertos::Nenhum : (*n == 1 ? Abertos::Um : Abertos::Varios);
}

namespace {
// Nenhum yields an empty text, which mensagemAbertos returns unchanged.
QString recusa(Abertos abertos)
{
    switch (abertos) {
    case Abertos::Um:
        return QStringLiteral("Este convênio não pode ser quitado neste momento porque há um pedido aberto com este "
                              "convênio dentro do período de quitação indicado.");
    case Abertos::Varios:
        return QStringLiteral("Este convênio não pode ser quitado neste momento porque há pedidos abertos com este "
                              "convênio dentro do período de quitação indicado.");
    default:
        return {};
    }
}

// "Pedido 15 da estação 02, vendedor JOAO, de 20/11/26"
QString linhaDoAberto(const PedidoAberto &p)
{
    QString s = QStringLiteral("Pedido ") + p.pedido.texto();
    if (!p.vendedor.isEmpty())
        s += QStringLiteral(", vendedor ") + p.vendedor;
    if (p.data.isValid())
        s += QStringLiteral(", de ") + SqlText::dateDMY(p.data);
    return s;
}
}

QString mensagemAbertos(Abertos abertos, const QList<PedidoAberto> &quais)
{
    QString s = recusa(abertos);
    if (s.isEmpty() || quais.isEmpty())
        return s;
    // A long list is cut: the first ones tell where to look.
    constexpr int Mostrados = 15;
    QStringList linhas;
    for (int i = 0; i < quais.size() && i < Mostrados; ++i)
        linhas << QStringLiteral("  ") + linhaDoAberto(quais[i]);
    if (quais.size() > Mostrados)
        linhas << QStringLiteral("  e mais ") + QLocale().toString(quais.size() - Mostrados);
    // Singular and plural wording follows the number of listed orders, not the Abertos value.
    const bool um = quais.size() == 1;
    s += QStringLiteral("\n\n") + (um ? QStringLiteral("Aberto no balcão:\n") : QStringLiteral("Abertos no balcão:\n")) +
         linhas.join(QLatin1Char('\n'));
    s += um ? QStringLiteral("\n\nConclua ou cancele este pedido na estação em que está aberto e quite de novo.")
            : QStringLiteral("\n\nConclua ou cancele estes pedidos nas estações em que estão abertos e quite de novo.");
    return s;
}

// Settles every order of the convênio in [di, df] as paid on `pagamento`, passing the caller's
// options through unchanged.
MotorQuitacao::Resultado QuitaConvenio(CentralData &dm, const ContextoQuitacao &c, const QDate &di, const QDate &df,
                                       const QDate &pagamento, const Progresso &progresso, const MotorQuitacao::Opcoes &opcoes)
{
    const QString convenio = c.convenioAtual;
    const QString inicio = SqlText::dateMDY(di);
    const QString fim = SqlText::dateMDY(df);
    MotorQuitacao::Roteiro r;
    r.condicao = Sql::condicaoDoPeriodo(convenio, inicio, fim);
    // Runs after the engine has read the orders, so each order's DATAPAGAMENTO before the update
    // is what the preview and the record see.
    r.antes = {Sql::marcaPedidosPagos(convenio, SqlText::dateMDY(pagamento), inicio, fim)};
    r.lista = Sql::listaPedidos(convenio, inicio, fim);
    // Pagamentos closes each order's PAGPEDID rows by key, and makes executa write each such
    // statement to the trace file at arquivoRastro.
    r.parcelas = MotorQuitacao::Roteiro::Parcelas::Pagamentos;
    r.arquivoRastro = Rastro::arquivo();
    r.comando = Registro::Comando::Convenio;
    r.inicio = di;
    r.fim = df;
    r.opcoes = opcoes;
    return MotorQuitacao::executa(dm, c, pagamento, r, progresso);
}

}
