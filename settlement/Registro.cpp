/*
 * Builds the SQL text of the settlement record and reads the record back into Quitacao and
 * PedidoQuitado. Each Sql function returns one statement, or for many orders a list of execute
 * blocks built by porLinha, and all of them run inside the settlement's own transaction. A
 * settlement claims its convênio with reivindica, takes its number and header with abre, copies
 * the rows it is about to change with the guarda statements before the updates, notes cash
 * movements with anotaMovimentos and closes with totaliza. Reading goes through kColunas, shared
 * by leResumo and lista, and daLinha turns each row into a Quitacao.
 */
#include "settlement/Registro.h"

#include <QScopeGuard>
#include "platform/Contagem.h"

#include "data/Connection.h"
#include "data/ModuleSchema.h"
#include "data/SqlText.h"
#include "settlement/Atomic.h"

#include <QLocale>
#include <QRegularExpression>

#include <numeric>

using SqlText::quoted;

namespace Registro {

namespace {

// Wraps the value in apostrophes after quoted has doubled its own, so a name such as O'Neil goes
// out as 'O''Neil'.
QString literal(const QString &text) { return QLatin1Char('\'') + quoted(text) + QLatin1Char('\''); }

// An invalid date becomes an unquoted NULL, so the column is left null rather than given an empty
// string.
QString dataSql(const QDate &d) { return d.isValid() ? literal(SqlText::dateMDY(d)) : QStringLiteral("NULL"); }

// An order number placed unquoted, as PEDIDOS keeps it: digits only, anything else is no order.
QString numeroSql(const QString &npedido)
{
    // One to nine digits, so the number always fits a 32-bit integer: "12a", "" and a ten-digit
    // number all give NULL.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    return digitos.match(npedido).hasMatch() ? npedido : QStringLiteral("NULL");
}

// A null or missing column gives an invalid QDateTime, which is what makes Quitacao::estornada()
// false for a settlement never reversed.
QDateTime dataHora(const QVariant &v) { return v.isValid() && !v.isNull() ? v.toDateTime() : QDateTime(); }

// A null column reads as an empty string, not as the text of a null.
QString texto(const QVariant &v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }

// Many rows in statements that the server compiles once each, not once per row: the rows' values go
// as one string of fixed-width fields (no separator that a value could hold), which the block walks
// a row at a time, running `corpo` with the fields in F1, F2, ... (trailing blanks dropped, as the
// database drops them when it compares).
QStringList porLinha(const QList<QStringList> &linhas, const QString &corpo)
{
    if (linhas.isEmpty())
        return {};
    // Every field is at least one character wide, so a column that is empty in every row still
    // gets a varchar(1) and a one-character slice.
    QList<int> larguras(linhas.first().size(), 1);
    for (const QStringList &linha : linhas)
        for (int i = 0; i < linha.size(); ++i)
            larguras[i] = std::max(larguras[i], int(linha[i].size()));
    // The width of one row, e.g. fields of widths 2, 9 and 6 give 17, and then 8000 / 17 = 470
    // rows go in each block.
    const int largura = std::accumulate(larguras.cbegin(), larguras.cend(), 0);
    // The string is a variable of at most 8,000 characters: 32 KB in any character set.
    constexpr int Caracteres = 8000;
    // At least one row per block, so the loop below always advances.
    const int porBloco = std::max(1, Caracteres / largura);
    QString campos;
    // `inicio` is the 1-based start of each field within a row: with widths 2, 9 and 6, F1 is read
    // from P + 0 for 2, F2 from P + 2 for 9 and F3 from P + 11 for 6.
    for (int i = 0, inicio = 1; i < larguras.size(); inicio += larguras[i], ++i)
        campos += QStringLiteral("F%1 = trim(trailing from substring(L from P + %2 for %3)); ")
                      .arg(i + 1)
                      .arg(inicio - 1)
                      .arg(larguras[i]);
    QString declaracoes;
    // Each field variable is exactly as wide as its widest value.
    for (int i = 0; i < larguras.size(); ++i)
        declaracoes += QStringLiteral("declare F%1 varchar(%2); ").arg(i + 1).arg(larguras[i]);
    QStringList out;
    // One statement per porBloco rows; mid gives the last block whatever rows remain.
    for (qsizetype de = 0; de < linhas.size(); de += porBloco) {
        QString valores;
        for (const QStringList &linha : linhas.mid(de, porBloco))
            for (int i = 0; i < linha.size(); ++i)
                valores += linha[i].leftJustified(larguras[i], QLatin1Char(' '));
        // The block walks L a row at a time, moving P by the row width, until P reaches the end of
        // the string.
        out << QStringLiteral("execute block as declare L varchar(%1) = ").arg(Caracteres) + literal(valores) +
                   QStringLiteral("; declare P integer = 1; ") + declaracoes +
                   QStringLiteral("begin while (P < char_length(L)) do begin ") + campos + corpo +
                   QStringLiteral(" P = P + %1; end end").arg(largura);
    }
    return out;
}

}

// A value outside the enum gives an empty code.
QString codigo(Comando comando)
{
    switch (comando) {
    case Comando::Convenio: return QStringLiteral("CONVENIO");
    case Comando::Pedido: return QStringLiteral("PEDIDO");
    case Comando::Periodo: return QStringLiteral("PERIODO");
    }
    return {};
}

// The reverse of codigo; an unknown code is shown as it is stored.
QString nome(const QString &codigoComando)
{
    if (codigoComando == QLatin1String("CONVENIO"))
        return QStringLiteral("Quitar");
    if (codigoComando == QLatin1String("PEDIDO"))
        return QStringLiteral("Pedido do extrato");
    if (codigoComando == QLatin1String("PERIODO"))
        return QStringLiteral("Período do extrato");
    return codigoComando;
}

namespace Sql {

// One past the highest number, or 1 on an empty table; two workstations can read the same number,
// which abre resolves by retrying.
QString proximoCodigo() { return QStringLiteral("select coalesce(max(CODQUITACAO), 0) + 1 from QUITACOES"); }

// count(DATAPAGAMENTO) counts only orders that already have a payment date, and the sum over them
// is null when there are none, which previa turns into zero.
QString previa(const QString &condicao)
{
    return QStringLiteral("select count(*), sum(VALORRESTANTE), count(DATAPAGAMENTO), sum(case when DATAPAGAMENTO is "
                          "not null then VALORRESTANTE end) from PEDIDOS where ") +
           condicao;
}

// Text values are cut to their column lengths before quoting, invalid dates go as NULL, and
// DATAHORA takes the context's clock as "yyyy-MM-dd HH:mm:ss".
QString insereCabecalho(int codigo, Comando comando, const ContextoQuitacao &c, const QDate &di, const QDate &df,
                        const QDate &pagamento)
{
    const QDateTime agora = c.agora();
    return QStringLiteral("insert into QUITACOES (CODQUITACAO, COMANDO, DATAHORA, USUARIO, ESTACAO, CAIXA, SESSAO, "
                          "FORMAPAG, CONVENIO, DATAINICIAL, DATAFINAL, DATAPAGAMENTO) values (") +
           QString::number(codigo) + QStringLiteral(", ") + literal(Registro::codigo(comando)) + QStringLiteral(", ") +
           literal(agora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + QStringLiteral(", ") +
           literal(c.usuario.left(60)) + QStringLiteral(", ") + literal(c.estacao.left(2)) + QStringLiteral(", ") +
           literal(c.caixaAtual.left(20)) + QStringLiteral(", ") + literal(c.sessaoCaixa.left(20)) +
           QStringLiteral(", ") + literal(c.formaPagCaixa.left(40)) + QStringLiteral(", ") +
           literal(c.convenioAtual.left(40)) + QStringLiteral(", ") + dataSql(di) + QStringLiteral(", ") + dataSql(df) +
           QStringLiteral(", ") + dataSql(pagamento) + QLatin1Char(')');
}

// Insert from select reads PEDIDOS under the command's own condition, so it must run before the
// update of those orders for the _ANTES columns to hold the old values; VALOR takes VALORRESTANTE.
QString guardaPedidos(int codigo, const QString &condicao, const QString &pagoDepois, const QDate &pagamento)
{
    return QStringLiteral("insert into QUITACAO_PEDIDOS (CODQUITACAO, ESTACAO, NPEDIDO, DATAPEDIDO, NOME, VALOR, "
                          "PAGO_ANTES, DATAPAGAMENTO_ANTES, PAGO, DATAPAGAMENTO) select ") +
           QString::number(codigo) + QStringLiteral(", ESTACAO, NPEDIDO, DATAPEDIDO, NOME, VALORRESTANTE, PAGO, "
                                                    "DATAPAGAMENTO, ") +
           pagoDepois + QStringLiteral(", ") + dataSql(pagamento) + QStringLiteral(" from PEDIDOS where ") + condicao;
}

QStringList guardaPagamentos(int codigo, const QStringList &pedidos, const QDate &pagamento)
{
    // The same rows as the updates' "where ESTACAO||NPEDIDO = ...", each known by the database's own
    // identity of the row, taken in the settlement's transaction; a row met twice keeps the values
    // it had first.
    const QString cod = QString::number(codigo);
    QList<QStringList> linhas;
    linhas.reserve(pedidos.size());
    for (const QString &pedido : pedidos)
        linhas << QStringList{pedido};
    // For each order F1, every PAGPEDID row of it is copied with its old date and paid value and
    // its new ones: the payment date and a paid value equal to VALOR.
    return porLinha(linhas, QStringLiteral("insert into QUITACAO_PAGPEDID (CODQUITACAO, CHAVE_LINHA, PEDIDO, VALOR, "
                                           "DATAPAGTO_ANTES, VALORPAGO_ANTES, DATAPAGTO, VALORPAGO) select ") +
                                cod + QStringLiteral(", RDB$DB_KEY, ESTACAO||NPEDIDO, VALOR, DATAPAGTO, VALORPAGO, ") +
                                dataSql(pagamento) +
                                QStringLiteral(", VALOR from PAGPEDID where ESTACAO||NPEDIDO = :F1 and not exists "
                                               "(select 1 from QUITACAO_PAGPEDID q where q.CODQUITACAO = ") +
                                cod + QStringLiteral(" and q.CHAVE_LINHA = PAGPEDID.RDB$DB_KEY);"));
}

// One statement per order. The station is cut to two characters and a number that is not all
// digits is stored as NULL. The not exists clause skips instalments this record has already
// copied, so copying the same account twice keeps the first copy.
QString guardaParcelas(int codigo, const QString &codigoConta, const QString &estacao, const QString &npedido,
                       const QDate &pagamento)
{
    const QString cod = QString::number(codigo);
    return QStringLiteral("insert into QUITACAO_PARCELAS (CODQUITACAO, CHAVE_LINHA, CODIGOCPR, VALORPARCELA, ESTACAO, "
                          "NPEDIDO, DATAPAGTO_ANTES, VALORPAGO_ANTES, DATAPAGTO, VALORPAGO) select ") +
           cod + QStringLiteral(", RDB$DB_KEY, CODIGOCPR, VALORPARCELA, ") + literal(estacao.left(2)) +
           QStringLiteral(", ") + numeroSql(npedido) + QStringLiteral(", DATAPAGTO, VALORPAGO, ") + dataSql(pagamento) +
           QStringLiteral(", VALORPARCELA from PARCELAS where CodigoCPR = ") + SqlPosting::codigoDaConta(codigoConta) +
           QStringLiteral(" and not exists (select 1 from QUITACAO_PARCELAS q where q.CODQUITACAO = ") + cod +
           QStringLiteral(" and q.CHAVE_LINHA = PARCELAS.RDB$DB_KEY)");
}

QStringList anotaMovimentos(int codigo, const QList<Movimento> &movimentos)
{
    QList<QStringList> linhas;
    linhas.reserve(movimentos.size());
    for (const Movimento &m : movimentos) {
        const QString numero = numeroSql(m.pedido.numero());
        // Orders skipped here get no CODMOVCX in the record; an empty list gives no statement,
        // because porLinha returns none.
        if (numero != QLatin1String("NULL"))   // no order of the record has such a number
            linhas << QStringList{m.pedido.estacao(), numero, QString::number(m.codmovcx)};
    }
    // Block fields are varchar, hence the casts of the number and the movement code to integer.
    return porLinha(linhas, QStringLiteral("update QUITACAO_PEDIDOS set CODMOVCX = cast(:F3 as integer) where "
                                           "CODQUITACAO = ") +
                                QString::number(codigo) +
                                QStringLiteral(" and ESTACAO = :F1 and NPEDIDO = cast(:F2 as integer);"));
}

// Reads the convênio's claim row; convenioOcupado runs it without waiting, so a row locked by
// another uncommitted claim shows as a conflict.
QString convenioReivindicado(const QString &convenio)
{
    return QStringLiteral("select CONVENIO from QUITACAO_CONVENIOS where CONVENIO = ") + literal(convenio.left(40));
}

// The first claim of a convênio inserts its row and later ones update it, matched on CONVENIO. The
// updated row stays locked until the transaction ends, which is what makes other workstations
// wait.
QString reivindica(const QString &convenio, const ContextoQuitacao &c)
{
    return QStringLiteral("update or insert into QUITACAO_CONVENIOS (CONVENIO, DATAHORA, ESTACAO) values (") +
           literal(convenio.left(40)) + QStringLiteral(", ") +
           literal(c.agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + QStringLiteral(", ") +
           literal(c.estacao.left(2)) + QStringLiteral(") matching (CONVENIO)");
}

QString totaliza(int codigo)
{
    // The orders of the record read once for the three totals.
    const QString cod = QString::number(codigo);
    // count(CODMOVCX) counts only orders that got a cash movement, and coalesce gives a total of 0
    // for a record with no orders.
    return QStringLiteral("execute block as declare N integer; declare V numeric(18,2); declare M integer; begin "
                          "select count(*), coalesce(sum(VALOR), 0), count(CODMOVCX) from QUITACAO_PEDIDOS where "
                          "CODQUITACAO = ") +
           cod + QStringLiteral(" into :N, :V, :M; update QUITACOES set QTDEPEDIDOS = :N, VALORTOTAL = :V, "
                                "QTDEMOVIMENTOS = :M where CODQUITACAO = ") +
           cod + QStringLiteral("; end");
}

namespace {
// JAPAGOS and TOTALJAPAGOS count the orders that had a payment date before the settlement; the sum
// is null when there are none, and daLinha then keeps the zero default.
const QString kColunas = QStringLiteral(
    "select CODQUITACAO, COMANDO, DATAHORA, USUARIO, ESTACAO, CAIXA, SESSAO, FORMAPAG, CONVENIO, DATAINICIAL, "
    "DATAFINAL, DATAPAGAMENTO, QTDEPEDIDOS, VALORTOTAL, QTDEMOVIMENTOS, ESTORNO_DATAHORA, ESTORNO_USUARIO, "
    "ESTORNO_ESTACAO, ESTORNO_MOTIVO, ESTORNO_AUTORIZADO, (select count(*) from QUITACAO_PEDIDOS p where p.CODQUITACAO = "
    "QUITACOES.CODQUITACAO and p.DATAPAGAMENTO_ANTES is not null) JAPAGOS, (select sum(p.VALOR) from QUITACAO_PEDIDOS p "
    "where p.CODQUITACAO = QUITACOES.CODQUITACAO and p.DATAPAGAMENTO_ANTES is not null) TOTALJAPAGOS from QUITACOES");
}

QString leResumo(int codigo) { return kColunas + QStringLiteral(" where CODQUITACAO = ") + QString::number(codigo); }

QString lista(const QString &convenio) { return lista(convenio, {}, {}); }

// Each limit is added only when given. DATAHORA is compared with day strings, and `ate` is made
// exclusive on the following day, so the whole of its day is included. Unlike the other
// statements, the convênio is not cut to 40 characters here.
QString lista(const QString &convenio, const QDate &de, const QDate &ate)
{
    QStringList condicoes;
    if (!convenio.isEmpty())
        condicoes << QStringLiteral("CONVENIO = ") + literal(convenio);
    if (de.isValid())
        condicoes << QStringLiteral("DATAHORA >= ") + literal(de.toString(QStringLiteral("yyyy-MM-dd")));
    if (ate.isValid())
        condicoes << QStringLiteral("DATAHORA < ") + literal(ate.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    return kColunas + (condicoes.isEmpty() ? QString() : QStringLiteral(" where ") + condicoes.join(QStringLiteral(" and "))) +
           QStringLiteral(" order by CODQUITACAO desc");
}

QString pedidos(int codigo)
{
    // Sorted by date, then station and number, so orders of the same day keep a fixed order.
    return QStringLiteral("select DATAPEDIDO, ESTACAO, NPEDIDO, NOME, VALOR, CODMOVCX from QUITACAO_PEDIDOS where "
                          "CODQUITACAO = ") +
           QString::number(codigo) + QStringLiteral(" order by DATAPEDIDO, ESTACAO, NPEDIDO");
}

}

Previa previa(Connection &connection, const QString &condicao)
{
    // An aggregate query gives one row even when nothing matches. The empty check only guards a
    // row set with no rows, which returns all zeros.
    const RowSet rs = connection.query(Sql::previa(condicao));
    Previa p;
    if (rs.rows.isEmpty())
        return p;
    // Null sums, from no matching orders, become 0.00, and every total is brought to two decimal
    // places.
    const auto soma = [](const QVariant &v) {
        return v.isValid() && !v.isNull() ? Decimal::fromVariant(v).rescaled(2) : Decimal(0, 2);
    };
    p.pedidos = rs.rows[0].value(0).toInt();
    p.total = soma(rs.rows[0].value(1));
    p.jaPagos = rs.rows[0].value(2).toInt();
    p.totalJaPagos = soma(rs.rows[0].value(3));
    return p;
}

// ---------------------------------------------------------------------------------------------

QString mensagemSemRegistro()
{
    return QStringLiteral("O banco central não guarda o registro das quitações: sem ele não há lista de quitações nem "
                          "estorno. O registro é acrescentado pelo programa de instalação: praxolin-setup --suite "
                          "<pasta da suíte> --upgrade");
}

// An older schema counts as missing, not only a schema that is absent.
bool disponivel(Connection &connection) { return ModuleSchema::readVersion(connection) >= ModuleSchema::currentVersion(); }

namespace {

// A suite without the record's tables: its first statement on them is refused, and the user is
// told what is missing and what adds it instead of the database's "Table unknown".
RowSet consultaDoRegistro(Connection &connection, const QString &sql)
{
    try {
        return connection.query(sql);
    } catch (const DatabaseError &) {
        // Only when the record's tables are not at the current version is the database error
        // replaced by the installation message; any other failure is raised as it came.
        if (!disponivel(connection))
            throw std::runtime_error(mensagemSemRegistro().toStdString());
        throw;
    }
}

}

bool convenioOcupado(Connection &connection, const QString &convenio)
{
    // Without waiting, a row locked by another transaction raises a conflict at once. No row yet,
    // or a free row, gives false; any other error is raised to the caller.
    try {
        connection.queryNoWait(Sql::convenioReivindicado(convenio));
        return false;
    } catch (const DatabaseError &e) {
        if (Atomic::isConflict(e.gdsCode()))
            return true;
        throw;
    }
}

void reivindica(Connection &connection, const QString &convenio, const ContextoQuitacao &c)
{
    // The caller is told true before the claim and false after it, and the scope guard also sends
    // false when the claim raises.
    if (c.reivindicando) {
        // The caller watches the claim itself: no look ahead, its round trips saved.
        c.reivindicando(true);
        const auto fim = qScopeGuard([&c] { c.reivindicando(false); });
        Atomic::retryOnKeyViolation(6, [&] { connection.execute(Sql::reivindica(convenio, c)); });
        return;
    }
    // Whoever waits is told first what for; a claim taken by another workstation right after this
    // look is waited for all the same, only without the notice.
    if (c.aguardandoConvenio && convenioOcupado(connection, convenio))
        c.aguardandoConvenio();
    // Another workstation claimed the convênio for the first time at the same moment: once it has
    // ended, the row is there and the claim updates it.
    Atomic::retryOnKeyViolation(6, [&] { connection.execute(Sql::reivindica(convenio, c)); });
}

int abre(Connection &connection, Comando comando, const ContextoQuitacao &c, const QDate &di, const QDate &df,
         const QDate &pagamento)
{
    // Another workstation stored this number first: take the next free one.
    int codigo = 0;
    // Each attempt reads the highest number again. If two workstations both read 42 and the other
    // stores it first, the insert here violates the key, and the retry reads and takes 43.
    Atomic::retryOnKeyViolation(51, [&] {
        const RowSet rs = connection.query(Sql::proximoCodigo());
        codigo = rs.rows.isEmpty() ? 1 : rs.rows[0].value(0).toInt();
        connection.execute(Sql::insereCabecalho(codigo, comando, c, di, df, pagamento));
    });
    return codigo;
}

// ---------------------------------------------------------------------------------------------

QString Quitacao::situacao() const
{
    if (!estornada())
        return QStringLiteral("Ativa");
    QString s = QStringLiteral("Estornada em ") + estornoDataHora.toString(QStringLiteral("dd/MM/yy HH:mm")) +
                QStringLiteral(" por ") + estornoUsuario;
    // The authorizing user is named only when someone other than the user who reversed it
    // authorized the reversal.
    if (!estornoAutorizado.isEmpty() && estornoAutorizado != estornoUsuario)
        s += QStringLiteral(", autorizada por ") + estornoAutorizado;
    return s;
}

QString Quitacao::resumo() const
{
    const QLocale locale;
    // Plural or singular follows the count. The part in parentheses appears only when some orders
    // were already paid: with a total of 300.00 of which 100.00 was already paid, it reports
    // 100.00 received earlier and 200.00 received now.
    QString s = Contagem::pedidos(pedidos) + (pedidos == 1 ? QStringLiteral(" quitado") : QStringLiteral(" quitados")) +
                QStringLiteral(", valor restante de R$ ") + total.toDisplayText(locale, 2);
    if (jaPagos > 0)
        s += QStringLiteral(" (dos quais ") + locale.toString(jaPagos) +
             (jaPagos == 1 ? QStringLiteral(" já estava pago e só recebeu a nova data: R$ ")
                           : QStringLiteral(" já estavam pagos e só receberam a nova data: R$ ")) +
             totalJaPagos.toDisplayText(locale, 2) + QStringLiteral("; recebido agora: R$ ") +
             recebido().toDisplayText(locale, 2) + QLatin1Char(')');
    s += QStringLiteral(", ") + (movimentos > 0 ? Contagem::de(movimentos, QStringLiteral("movimento de caixa lançado"),
                                                                QStringLiteral("movimentos de caixa lançados"))
                                                 : QStringLiteral("nenhum movimento de caixa lançado"));
    // A settlement without a number, such as one that kept no record, ends with a plain period.
    return s + (codigo > 0 ? QStringLiteral(" (quitação nº %1).").arg(codigo) : QStringLiteral("."));
}

namespace {
Quitacao daLinha(const RowSet &rs, int r)
{
    Quitacao q;
    q.codigo = rs.value(r, QStringLiteral("CODQUITACAO")).toInt();
    q.comando = texto(rs.value(r, QStringLiteral("COMANDO")));
    q.dataHora = dataHora(rs.value(r, QStringLiteral("DATAHORA")));
    q.usuario = texto(rs.value(r, QStringLiteral("USUARIO")));
    q.estacao = texto(rs.value(r, QStringLiteral("ESTACAO")));
    q.caixa = texto(rs.value(r, QStringLiteral("CAIXA")));
    q.sessao = texto(rs.value(r, QStringLiteral("SESSAO")));
    q.formaPag = texto(rs.value(r, QStringLiteral("FORMAPAG")));
    q.convenio = texto(rs.value(r, QStringLiteral("CONVENIO")));
    // A null date column gives an invalid QDate, which dataSql would write back as NULL.
    q.dataInicial = rs.value(r, QStringLiteral("DATAINICIAL")).toDate();
    q.dataFinal = rs.value(r, QStringLiteral("DATAFINAL")).toDate();
    q.pagamento = rs.value(r, QStringLiteral("DATAPAGAMENTO")).toDate();
    q.pedidos = rs.value(r, QStringLiteral("QTDEPEDIDOS")).toInt();
    // A null total keeps the zero default rather than failing in Decimal.
    const QVariant total = rs.value(r, QStringLiteral("VALORTOTAL"));
    if (total.isValid() && !total.isNull())
        q.total = Decimal::fromVariant(total).rescaled(2);
    // A null count reads as 0.
    q.movimentos = rs.value(r, QStringLiteral("QTDEMOVIMENTOS")).toInt();
    q.jaPagos = rs.value(r, QStringLiteral("JAPAGOS")).toInt();
    const QVariant jaPagos = rs.value(r, QStringLiteral("TOTALJAPAGOS"));
    if (jaPagos.isValid() && !jaPagos.isNull())
        q.totalJaPagos = Decimal::fromVariant(jaPagos).rescaled(2);
    q.estornoDataHora = dataHora(rs.value(r, QStringLiteral("ESTORNO_DATAHORA")));
    q.estornoUsuario = texto(rs.value(r, QStringLiteral("ESTORNO_USUARIO")));
    q.estornoEstacao = texto(rs.value(r, QStringLiteral("ESTORNO_ESTACAO")));
    q.estornoMotivo = texto(rs.value(r, QStringLiteral("ESTORNO_MOTIVO")));
    q.estornoAutorizado = texto(rs.value(r, QStringLiteral("ESTORNO_AUTORIZADO")));
    return q;
}
}

// Uses a plain query, so on a central database without the record a missing table shows up as the
// database's own error, not as mensagemSemRegistro.
Quitacao le(Connection &connection, int codigo)
{
    const RowSet rs = connection.query(Sql::leResumo(codigo));
    if (rs.rows.isEmpty())
        throw std::runtime_error(QStringLiteral("A quitação nº %1 não foi encontrada.").arg(codigo).toStdString());
    return daLinha(rs, 0);
}

QList<Quitacao> lista(Connection &connection, const QString &convenio, const QDate &de, const QDate &ate)
{
    // Goes through consultaDoRegistro, so a suite without the record's tables gets the
    // installation message instead of "Table unknown".
    const RowSet rs = consultaDoRegistro(connection, Sql::lista(convenio, de, ate));
    QList<Quitacao> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << daLinha(rs, r);
    return out;
}

QList<PedidoQuitado> pedidos(Connection &connection, int codigo)
{
    const RowSet rs = connection.query(Sql::pedidos(codigo));
    QList<PedidoQuitado> out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        PedidoQuitado p;
        p.data = rs.value(r, QStringLiteral("DATAPEDIDO")).toDate();
        // The key is built from the station text and the raw NPEDIDO value, which may be null, as
        // numeroSql stores any order number that is not all digits.
        p.pedido = ChavePedido(texto(rs.value(r, QStringLiteral("ESTACAO"))), rs.value(r, QStringLiteral("NPEDIDO")));
        p.nome = texto(rs.value(r, QStringLiteral("NOME")));
        const QVariant valor = rs.value(r, QStringLiteral("VALOR"));
        if (valor.isValid() && !valor.isNull())
            p.valor = Decimal::fromVariant(valor).rescaled(2);
        // A null CODMOVCX reads as 0: the order got no cash movement.
        p.codmovcx = rs.value(r, QStringLiteral("CODMOVCX")).toInt();
        out << p;
    }
    return out;
}

}
