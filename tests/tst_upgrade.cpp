// Installing into a suite the old programs made: databases without a character set, only the
// suite's keys and a few indexes of its own under its own names. The upgrade adds what the
// module's queries need and nothing else, every query then has an index, a second run finds
// nothing to do, and the program's start-up notes in the error log what is missing.
#include "session/Estacao.h"
#include "app/FormConvenios.h"
#include "session/Sessao.h"
#include "app/ProgramEntry.h"
#include "app/VerificaEsquema.h"
#include "closing/ClosingFigures.h"
#include "data/CentralData.h"
#include "data/ModuleSchema.h"
#include "tools/setup/Compatibilidade.h"
#include "data/SqlText.h"
#include "platform/ErrorReporter.h"
#include "platform/Messages.h"
#include "platform/ProcessStart.h"
#include "platform/SuitePaths.h"
#include "settlement/QuitacaoConvenio.h"
#include "settlement/Posting.h"
#include "extrato/ExtratoDocument.h"
#include "tests/support/TestSuite.h"
#include "tools/setup/ScaleData.h"
#include "tools/setup/SuiteBuilder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using ModuleSchema::Database;

// These declarations let the two ModuleSchema structs serve as columns of the data-driven test at
// the end.
Q_DECLARE_METATYPE(ModuleSchema::ExistingIndex)
Q_DECLARE_METATYPE(ModuleSchema::IndexNeed)

namespace {

// A small pharmacy for the old-style suite. It has one settlement size of 20, so settlementSets
// below yields sets for that size and first() takes one.
ScaleData::Options tinyPharmacy()
{
    ScaleData::Options o;
    o.convenios = 12;
    o.orders = 400;
    o.movements = 300;
    o.statementOrders = 10;
    o.settlementSizes = {20};
    o.batch = 400;
    return o;
}

// Every row of every table the module touches, in key order: what must not change.
QString contents(Connection &c)
{
    // Each entry is a table with its ORDER BY, appended to "select * from". The fixed order makes
    // two dumps comparable line by line.
    static const QStringList tables = {
        QStringLiteral("CONVENIO order by 1"), QStringLiteral("USUARIOS order by 1"), QStringLiteral("ESTACOES order by 1"),
        QStringLiteral("PEDIDOS order by 1, 2"), QStringLiteral("PAGPEDID order by 1, 2, 3"),
        QStringLiteral("MOVCAIXA order by 1"), QStringLiteral("CONTASPR order by 1"), QStringLiteral("PARCELAS order by 1, 2"),
        QStringLiteral("ITENS order by 1, 2, 3"), QStringLiteral("COMPEDID order by 1, 2, 3, 4")};
    // The dump has a header line per entry, then one line per row with each value followed by '|'.
    QString out;
    for (const QString &t : tables) {
        const RowSet rs = c.query(QStringLiteral("select * from ") + t);
        out += t + QLatin1Char('\n');
        for (const auto &row : rs.rows) {
            for (const QVariant &v : row)
                out += v.toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// True for the version table and for any table named by a statement of any upgrade step. Those are
// the tables the upgrade may itself create or change.
bool isModuleTable(const QString &table)
{
    if (table == ModuleSchema::versionTable())
        return true;
    for (const ModuleSchema::Step &step : ModuleSchema::steps())
        for (const ModuleSchema::Statement &st : step.statements)
            if (st.table == table)
                return true;
    return false;
}

// The definition of every index of the suite's tables but those the upgrade adds, as "NAME TABLE
// type inactive statistics segments".
QStringList otherIndexes(Connection &c, const QStringList &added)
{
    // Non-system indexes from the catalog, each with its comma-separated segment columns, ordered
    // by name.
    const RowSet rs = c.query(QStringLiteral(
        "select i.RDB$INDEX_NAME, i.RDB$RELATION_NAME, i.RDB$INDEX_TYPE, i.RDB$INDEX_INACTIVE, i.RDB$STATISTICS, "
        "(select list(trim(s.RDB$FIELD_NAME)) from RDB$INDEX_SEGMENTS s where s.RDB$INDEX_NAME = i.RDB$INDEX_NAME) "
        "from RDB$INDICES i where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 order by 1"));
    QStringList out;
    for (const auto &row : rs.rows) {
        // Catalog names come padded with blanks, hence the trims. Indexes the upgrade adds, and
        // any index on a module table, are left out, so the list covers only indexes the upgrade
        // must not touch.
        if (added.contains(row[0].toString().trimmed()) || isModuleTable(row[1].toString().trimmed()))
            continue;
        QStringList parts;
        for (const QVariant &v : row)
            parts << v.toString().trimmed();
        out << parts.join(QLatin1Char(' '));
    }
    return out;
}

// The set-up tool is found under CONVENIOS_BUILD_DIR, the same variable the start-up test uses for
// the program.
QString setupTool() { return qEnvironmentVariable("CONVENIOS_BUILD_DIR") + QStringLiteral("/tools/setup/praxolin-setup"); }

} // namespace

// One old-style suite in a temporary folder is shared by every slot. Each slot relies on what the
// slots before it did, so their order matters.
class TstUpgrade : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString root() const { return dir.path(); }

    // Connections of the test itself, opened on the suite's central and interface databases.
    std::unique_ptr<Connection> central, iface;
    void connect()
    {
        central = std::make_unique<Connection>(QStringLiteral("check-central"));
        central->setDatabase(SuiteBuilder::centralDatabasePath(root()));
        iface = std::make_unique<Connection>(QStringLiteral("check-interface"));
        iface->setDatabase(SuiteBuilder::interfaceDatabasePath(root()));
    }
    void disconnect()
    {
        central.reset();
        iface.reset();
    }

    // praxolin-setup --suite ROOT --upgrade: its output and exit code.
    std::pair<QString, int> runUpgrade(const QStringList &mode = {QStringLiteral("--upgrade")})
    {
        // The test's connections are closed while the tool runs and reopened afterwards, so the
        // tool never works beside an open connection of the test.
        disconnect();
        QProcess p;
        p.start(setupTool(), QStringList{QStringLiteral("--suite"), root()} + mode);
        // The tool has 300000 ms (five minutes). On a timeout the pair holds "timed out" and -1,
        // and the connections are not reopened.
        if (!p.waitForFinished(300000))
            return {QStringLiteral("timed out"), -1};
        connect();
        // Standard output is followed by standard error. An abnormal exit is reported as -1
        // instead of its code.
        return {QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()), p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1};
    }

    // The module's statements as it sends them, with values of the tiny pharmacy.
    struct Statement {
        // name labels the statement in the scanning report; values are bound to the statement's
        // parameters when its plan is asked for.
        QString name;
        QString sql;
        QVariantList values;
        Statement(const QString &n, const QString &s) : name(n), sql(s) {}
        // Takes both the text and the values from a statement built with parameters.
        Statement(const QString &n, const SqlText::ComValores &s) : name(n), sql(s.texto), values(s.valores) {}
    };

    // Every statement of the module that runs on the central database, built with real values of
    // the tiny pharmacy so their plans reflect real lookups.
    QList<Statement> centralStatements()
    {
        using namespace QuitacaoConvenio::Sql;
        const ScaleData::Set s = ScaleData::settlementSets(tinyPharmacy()).first();
        const QString di = SqlText::dateMDY(s.first), df = SqlText::dateMDY(s.last);
        // Reads an order of the settlement set's convênio. The suite must hold at least one, since
        // rows[0] is read directly.
        const RowSet order = central->query(QStringLiteral("select first 1 ESTACAO, NPEDIDO from PEDIDOS where CONVENIO = ?"),
                                            {s.convenio});
        const QString est = order.rows[0][0].toString(), np = order.rows[0][1].toString();
        // Station followed by order number makes the order key that the posting statements search
        // for.
        const QString pedido = est + np;
        const ScaleData::Set extrato = ScaleData::statementSet(tinyPharmacy());
        const PedidosDoPeriodo::Condicao lista = PedidosDoPeriodo::abertos(extrato.convenio, {extrato.first, extrato.last});
        // The data module is built with an empty address only to take the text of its SQLQuery2.
        CentralData dm{QString()};
        return {
            {QStringLiteral("closing list's open orders"), ClosingFigures::sqlOpenOrders(s.first, s.last, s.last)},
            {QStringLiteral("closing chart's months"), ClosingFigures::sqlMonths(s.last)},
            {QStringLiteral("closing chart's months of a convênio"), ClosingFigures::sqlMonths(s.last, s.convenio)},
            {QStringLiteral("extrato document's items"), ExtratoDocument::sqlItensDaLista(lista)},
            {QStringLiteral("extrato document's formulas"), ExtratoDocument::sqlFormulasDaLista(lista)},
            {QStringLiteral("extrato document's components"), ExtratoDocument::sqlComponentesDaLista(lista)},
            {QStringLiteral("listed order's items"), ExtratoDocument::sqlItens(est, {np.toInt(), np.toInt() + 1})},
            {QStringLiteral("listed order's formulas"), ExtratoDocument::sqlFormulas(est, {np.toInt(), np.toInt() + 1})},
            {QStringLiteral("listed order's components"),
             ExtratoDocument::sqlComponentes(est, {np.toInt(), np.toInt() + 1})},
            {QStringLiteral("orders of the period"), pedidosAbertos(s.convenio, di, df)},
            {QStringLiteral("orders counted"), contaPedidosAbertos(s.convenio, di, df)},
            {QStringLiteral("orders marked paid"), marcaPedidosPagos(s.convenio, df, di, df)},
            {QStringLiteral("orders listed"), listaPedidos(s.convenio, di, df)},
            {QStringLiteral("instalments closed"), SqlPosting::quitaPagamentos(df, pedido)},
            {QStringLiteral("movements without value removed"), SqlPosting::apagaMovimentosZerados()},
            {QStringLiteral("order read"), SqlPosting::lePedido(est, np)},
            {QStringLiteral("order's movement"), SqlPosting::procuraMovimento(pedido)},
            {QStringLiteral("highest movement code"), SqlPosting::maiorCodigo()},
            {QStringLiteral("order's account"), SqlPosting::contaDoPedido(est, np)},
            {QStringLiteral("account's instalments closed"), SqlPosting::quitaParcelas(s.last, QStringLiteral("7"))},
            {QStringLiteral("register"), CentralData::ConveniosCommand},
            {QStringLiteral("next convênio code"), dm.SQLQuery2.sql()},
            {QStringLiteral("user's workstation"), selectEstacoesDoUsuario(QStringLiteral("ADMIN"))},
        };
    }

    // The module's statements whose plan reads a large table without an index. The explained plan
    // names each table beside its alias, so a joined table read whole is caught too.
    QStringList scanning()
    {
        // Matches a plan line naming one of the eight large tables and ending in Full Scan. Small
        // tables may be read whole without being reported.
        static const QRegularExpression natural(QStringLiteral(
            "Table \"(PEDIDOS|PAGPEDID|MOVCAIXA|CONTASPR|PARCELAS|ITENS|PEDIFORM|COMPEDID)\"[^\\n]* Full Scan"));
        QStringList out;
        for (const Statement &st : centralStatements()) {
            // Each plan is asked with the statement's own values, in the explained form that names
            // every table.
            const QString plan = central->plan(st.sql, st.values, Connection::PlanForm::Explained);
            if (natural.match(plan).hasMatch())
                out << st.name + QStringLiteral(": ") + plan;
        }
        const ScaleData::Set s = ScaleData::settlementSets(tinyPharmacy()).first();
        // The open-order count also runs on the interface database at the counter, so its plan is
        // checked there, without values.
        const QString counter = iface->plan(QuitacaoConvenio::Sql::contaPedidosAbertos(
                                                s.convenio, SqlText::dateMDY(s.first), SqlText::dateMDY(s.last)),
                                            {}, Connection::PlanForm::Explained);
        if (natural.match(counter).hasMatch())
            out << QStringLiteral("orders open at the counter: ") + counter;
        return out;
    }

private slots:
    // Builds the old-style suite once, overwriting any earlier one, and points SuitePaths at it
    // before the connections are opened.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        SuiteBuilder::Options suite;
        suite.oldStyle = true;
        suite.overwrite = true;
        ScaleData::createSuite(root(), suite, tinyPharmacy());
        SuitePaths::setSuiteRootForTests(root());
        connect();
    }

    void cleanupTestCase()
    {
        disconnect();
        SuitePaths::setSuiteRootForTests(QString());
    }

    // The slots below run in order on the one old-style suite: before, the upgrade, after.

    void oldStyleSuiteIsWhatTheOldProgramsMade()
    {
        // The old suite's database has no character set (NONE).
        QCOMPARE(central->query(QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE")).rows[0][0].toString().trimmed(),
                 QStringLiteral("NONE"));
        // Text is stored as Windows-1252 bytes: "ç" is the one byte E7.
        const RowSet rs = central->query(QStringLiteral(
            "select first 1 octet_length(CONVENIO), char_length(CONVENIO) from CONVENIO where CONVENIO like 'Quita%'"));
        QCOMPARE(rs.rows[0][0].toInt(), rs.rows[0][1].toInt());
        // An equality with an accented literal finds the stored bytes, so text written and read by
        // the module keeps matching the old programs' text.
        QCOMPARE(central->query(QStringLiteral("select count(*) from CONVENIO where CONVENIO = 'Quitação 20 Pedidos'")).rows[0][0].toInt(), 1);
        // Before the upgrade at least one of the module's statements reads a large table whole, so
        // the later empty result proves the upgrade's effect.
        QVERIFY(!scanning().isEmpty());
    }

    void startupLogsWhatIsMissingWithoutStoppingTheUser()
    {
        // The error log is removed first, so the one line counted below comes from this start-up
        // alone.
        QFile::remove(ErrorReporter::logFilePath());
        Messages::Recorder messages;
        // Launches made while the program closes are swallowed by an empty recorder.
        ProcessStart::setRecorder([](const QString &, const QStringList &) {});
        {
            // The program lives in its own block, so it is destroyed, closing included, before the
            // recorders are removed.
            Program program;
            QVERIFY(program.create({}));
            program.show();
            QVERIFY(program.form->isVisible());
        }
        ProcessStart::setRecorder(nullptr);
        // No message is shown to the user; the missing parts go only to the log.
        QCOMPARE(messages.messages, QStringList());
        QFile log(ErrorReporter::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One log line names every missing index but leaves out those already served. It also
        // gives the upgrade command with the suite folder in native separators and quotes.
        QCOMPARE(lines.size(), 1);
        for (const char *name : {"IX_PEDIDOS_CONVENIO_DATA", "IX_PAGPEDID_PEDIDO", "IX_MOVCAIXA_VALOR",
                                    "IX_MOVCAIXA_CODMOVCX_DESC"})
            QVERIFY2(lines[0].contains(QLatin1String(name)), qPrintable(lines[0]));
        // Served by the suite's own indexes under other names.
        for (const char *name : {"IX_CONVENIO_NOME", "IX_MOVCAIXA_NPEDIDO", "IX_CONTASPR_PEDIDO"})
            QVERIFY2(!lines[0].contains(QLatin1String(name)), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QStringLiteral("praxolin-setup --suite \"%1\" --upgrade").arg(QDir::toNativeSeparators(root()))),
                 qPrintable(lines[0]));
    }

    void upgradeAddsOnlyWhatIsMissingAndChangesNoRow()
    {
        // An index of the suite that already carries one of the module's names, on something else.
        central->execute(QStringLiteral("CREATE INDEX IX_MOVCAIXA_VALOR ON PARCELAS (VALORPAGO)"));
        const QString rowsBefore = contents(*central);
        // The six indexes the upgrade is expected to add on suite tables, excluded from the
        // comparison of other indexes.
        const QStringList added = {"IX_CONVENIO_CODIGO_DESC", "IX_ESTACOES_USUARIO", "IX_PEDIDOS_CONVENIO_DATA",
                                   "IX_PAGPEDID_PEDIDO", "IX_MOVCAIXA_CODMOVCX_DESC", "IX_MOVCAIXA_VALOR_2"};
        const QStringList indexesBefore = otherIndexes(*central, added);

        const auto [first, code] = runUpgrade();
        QVERIFY2(code == 0, qPrintable(first));
        // The closing line counts the statements checked against the suite's databases.
        const QString checked = QStringLiteral("verificação: os %1 comandos do módulo são aceitos pelos bancos da suíte")
                                    .arg(Compatibilidade::comandos(true).size());
        const QString dbCentral = SuiteBuilder::centralDatabasePath(root());
        const QString dbInterface = SuiteBuilder::interfaceDatabasePath(root());
        // The exact report: central database header, version table, five steps and the index lines
        // in order. After these come the interface header, its one index and the check line.
        QCOMPARE(first.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({QStringLiteral("banco central %1:").arg(dbCentral),
                              QStringLiteral("  tabela CONVENIOS_VERSAO acrescentada"),
                              QStringLiteral("  passo 1 aplicado: o registro das quitações"),
                              QStringLiteral("  passo 2 aplicado: parcelas distinguidas pela identidade de linha do próprio banco"),
                              QStringLiteral("  passo 3 aplicado: uma quitação ou estorno de cada convênio por vez"),
                              QStringLiteral("  passo 4 aplicado: estornos autorizados por um supervisor"),
                              QStringLiteral("  passo 5 aplicado: configurações de faturamento, layouts do arquivo de desconto em folha e registro dos e-mails"),
                              QStringLiteral("  índice IX_CONVENIO_CODIGO_DESC acrescentado"),
                              QStringLiteral("  índice IX_ESTACOES_USUARIO acrescentado"),
                              QStringLiteral("  índice IX_PEDIDOS_CONVENIO_DATA acrescentado"),
                              QStringLiteral("  índice IX_PAGPEDID_PEDIDO acrescentado"),
                              QStringLiteral("  índice IX_MOVCAIXA_CODMOVCX_DESC acrescentado"),
                              QStringLiteral("  índice IX_MOVCAIXA_VALOR_2 acrescentado (IX_MOVCAIXA_VALOR é o nome de outro índice)"),
                              QStringLiteral("  índice IX_QUITACOES_CONVENIO acrescentado"),
                              QStringLiteral("  índice IX_QUITACAO_PEDIDOS_PEDIDO acrescentado"),
                              QStringLiteral("  índice IX_QUITACAO_PAGPEDID_LINHA acrescentado"),
                              QStringLiteral("  índice IX_QUITACAO_PARCELAS_LINHA acrescentado"),
                              QStringLiteral("banco de interface %1:").arg(dbInterface),
                              QStringLiteral("  índice IX_PEDIDOS_CONVENIO_DATA acrescentado"),
                              checked}));
        // No row of any table the module touches changed, and every index that was there before
        // kept its table, type, state, statistics and columns.
        QCOMPARE(contents(*central), rowsBefore);
        QCOMPARE(otherIndexes(*central, added), indexesBefore);

        // A second run on the same suite finds nothing, and its report holds only "nada a fazer"
        // and the check line.
        const auto [second, code2] = runUpgrade();
        QCOMPARE(code2, 0);
        QCOMPARE(second, QStringLiteral("nada a fazer\n") + checked + QLatin1Char('\n'));
        QCOMPARE(contents(*central), rowsBefore);
    }

    void everyQueryOfTheModuleHasAnIndexAfterTheUpgrade()
    {
        // The empty list means none of the module's statements reads a large table whole any more,
        // on either database.
        QCOMPARE(scanning(), QStringList());
        // and the start-up finds nothing more to note
        QCOMPARE(mensagemEsquemaIncompleto(*central, root(), QString()), QString());
    }

    // A user of the suite named as a supervisor; a name the suite does not know is refused.
    // The set-up tool says what it did, and what is wrong with its command line, in Portuguese.
    void setupToolSpeaksPortuguese()
    {
        // This local folder shadows the member, so the new suite is made beside the shared one,
        // not in it.
        QTemporaryDir dir;
        const auto run = [](const QStringList &args) {
            QProcess p;
            p.start(setupTool(), args);
            p.waitForFinished(300000);
            return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        };
        // --empty makes a suite without demonstration data. The report names the folder, the
        // server setting and both databases.
        const QString criada = run({QStringLiteral("--suite"), dir.filePath(QStringLiteral("nova")), QStringLiteral("--empty")});
        for (const char *linha : {"Suíte criada em ", "servidor: (embutido, arquivos locais), quitação só no Caixa: (não definido)",
                                  "  banco central\n", "  banco de interface\n", "Sem dados de demonstração (--empty)."})
            QVERIFY2(criada.contains(QString::fromUtf8(linha)), qPrintable(criada));
        // A second creation into the same folder is refused.
        const QString denovo = run({QStringLiteral("--suite"), dir.filePath(QStringLiteral("nova")), QStringLiteral("--empty")});
        QVERIFY2(denovo.contains(QStringLiteral("Já existe uma suíte em ")), qPrintable(denovo));
        // With no arguments the tool says --suite is required and prints its usage.
        const QString semPasta = run({});
        QVERIFY2(semPasta.contains(QStringLiteral("--suite DIR é obrigatório.")) && semPasta.contains(QStringLiteral("Uso: ")),
                 qPrintable(semPasta));
    }

    void supervisorIsOneOfTheSuitesUsers()
    {
        // The name is taken as ADMIN even though it is given in lower case. The report lists the
        // added supervisor and every supervisor.
        const auto [added, code] = runUpgrade({QStringLiteral("--supervisor"), QStringLiteral("admin")});
        QCOMPARE(code, 0);
        QCOMPARE(added, QStringLiteral("supervisor ADMIN acrescentado; supervisores: ADMIN\n"));
        // An unknown user is refused with exit code 1 and a message naming the user.
        const auto [refused, code2] = runUpgrade({QStringLiteral("--supervisor"), QStringLiteral("NINGUEM")});
        QCOMPARE(code2, 1);
        QVERIFY2(refused.contains(QStringLiteral("a suíte não tem o usuário NINGUEM")), qPrintable(refused));
    }

    // A column the module uses, gone from the suite (last: the suite is not whole afterwards).
    void checkNamesTheColumnThatWouldFail()
    {
        // Dropping VALORPAGO breaks the shared suite, which is why this slot comes after the
        // others that use it.
        central->execute(QStringLiteral("ALTER TABLE PAGPEDID DROP VALORPAGO"));
        // --check exits with 1 and names the statement and the column that would fail.
        const auto [out, code] = runUpgrade({QStringLiteral("--check")});
        QCOMPARE(code, 1);
        QVERIFY2(out.contains(QStringLiteral("falharia: Quitar: parcelas do pedido: coluna desconhecida VALORPAGO")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("comandos do módulo falhariam nestes bancos")), qPrintable(out));
    }

    // A suite the set-up tool makes has all of it: the new suite and the upgrade come from one list.
    void newSuiteHasNothingToUpgrade()
    {
        TestSuite fresh;
        for (auto [connection, database] : {std::pair{&fresh.central(), Database::Central},
                                            std::pair{&fresh.iface(), Database::Interface}}) {
            // On a suite made by the set-up tool, the upgrade reports nothing done and no problem
            // on either database.
            const ModuleSchema::UpgradeResult r = ModuleSchema::upgrade(*connection, database);
            QCOMPARE(r.done, QStringList());
            QCOMPARE(r.problems, QStringList());
        }
    }

    void tableMissingFromTheSuiteIsReportedNotInvented()
    {
        QTemporaryDir other;
        Connection c(QStringLiteral("partial"));
        c.setDatabase(other.path() + QStringLiteral("/partial.bd"));
        // A bare database with the old suites' character set, holding only a MOVCAIXA table.
        c.createDatabase(8192, QStringLiteral("NONE"));
        c.execute(QStringLiteral("CREATE TABLE MOVCAIXA (CODMOVCX INTEGER NOT NULL PRIMARY KEY, NPEDIDO VARCHAR(30), "
                                 "VALOR NUMERIC(15,2))"));
        // The upgrade creates the version table, applies every step and adds all three MOVCAIXA
        // indexes, since nothing here serves them. The index on the missing PEDIDOS is reported as
        // a problem instead.
        const ModuleSchema::UpgradeResult r = ModuleSchema::upgrade(c, Database::Central);
        // The module's own tables are its to create; the suite's are not.
        QCOMPARE(r.done, QStringList({QStringLiteral("tabela CONVENIOS_VERSAO acrescentada"),
                                      QStringLiteral("passo 1 aplicado: o registro das quitações"),
                                      QStringLiteral("passo 2 aplicado: parcelas distinguidas pela identidade de linha do próprio banco"),
                                      QStringLiteral("passo 3 aplicado: uma quitação ou estorno de cada convênio por vez"),
                                      QStringLiteral("passo 4 aplicado: estornos autorizados por um supervisor"),
                                      QStringLiteral("passo 5 aplicado: configurações de faturamento, layouts do arquivo de desconto em folha e registro dos e-mails"),
                                      QStringLiteral("índice IX_MOVCAIXA_CODMOVCX_DESC acrescentado"),
                                      QStringLiteral("índice IX_MOVCAIXA_NPEDIDO acrescentado"),
                                      QStringLiteral("índice IX_MOVCAIXA_VALOR acrescentado"),
                                      QStringLiteral("índice IX_QUITACOES_CONVENIO acrescentado"),
                                      QStringLiteral("índice IX_QUITACAO_PEDIDOS_PEDIDO acrescentado"),
                                      QStringLiteral("índice IX_QUITACAO_PAGPEDID_LINHA acrescentado"),
                                      QStringLiteral("índice IX_QUITACAO_PARCELAS_LINHA acrescentado")}));
        QVERIFY(r.problems.contains(QStringLiteral("tabela PEDIDOS não encontrada: índice IX_PEDIDOS_CONVENIO_DATA não acrescentado")));
        // PEDIDOS was not created: suite tables are never made up by the upgrade.
        QCOMPARE(c.query(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'PEDIDOS'")).rows[0][0].toInt(), 0);
        c.close();
    }

    void indexOfTheSuiteServesWhenTableDirectionAndLeadingColumnsMatch_data()
    {
        QTest::addColumn<ModuleSchema::ExistingIndex>("existing");
        QTest::addColumn<ModuleSchema::IndexNeed>("need");
        QTest::addColumn<bool>("serves");
        using ModuleSchema::ExistingIndex;
        using ModuleSchema::IndexNeed;
        // An IndexNeed is database, name, table, columns, expression and descending. An
        // ExistingIndex is name, table, columns, expression, descending and, last, active.
        const IndexNeed pair{Database::Central, "IX_P", "PEDIDOS", {"CONVENIO", "DATAPEDIDO"}, {}, false};
        const IndexNeed desc{Database::Central, "IX_D", "MOVCAIXA", {"CODMOVCX"}, {}, true};
        const IndexNeed computed{Database::Central, "IX_C", "PAGPEDID", {}, "ESTACAO||NPEDIDO", false};
        // An index serves when it is active, on the same table and in the same direction, and its
        // leading columns are the needed ones in the same order; extra columns after them do no
        // harm.
        QTest::newRow("same columns") << ExistingIndex{"A", "PEDIDOS", {"CONVENIO", "DATAPEDIDO"}, {}, false, true} << pair << true;
        QTest::newRow("more columns after them") << ExistingIndex{"A", "PEDIDOS", {"CONVENIO", "DATAPEDIDO", "NOME"}, {}, false, true} << pair << true;
        QTest::newRow("only the first") << ExistingIndex{"A", "PEDIDOS", {"CONVENIO"}, {}, false, true} << pair << false;
        QTest::newRow("other order") << ExistingIndex{"A", "PEDIDOS", {"DATAPEDIDO", "CONVENIO"}, {}, false, true} << pair << false;
        QTest::newRow("other table") << ExistingIndex{"A", "PEDIDOS2", {"CONVENIO", "DATAPEDIDO"}, {}, false, true} << pair << false;
        QTest::newRow("inactive") << ExistingIndex{"A", "PEDIDOS", {"CONVENIO", "DATAPEDIDO"}, {}, false, false} << pair << false;
        QTest::newRow("ascending for descending") << ExistingIndex{"PK", "MOVCAIXA", {"CODMOVCX"}, {}, false, true} << desc << false;
        QTest::newRow("descending") << ExistingIndex{"B", "MOVCAIXA", {"CODMOVCX"}, {}, true, true} << desc << true;
        // Expressions match regardless of case, blanks, double quotes and outer parentheses, but
        // not when their operands are swapped. An index on the columns does not serve an
        // expression.
        QTest::newRow("expression spelt otherwise") << ExistingIndex{"C", "PAGPEDID", {}, "( estacao || \"NPEDIDO\" )", false, true} << computed << true;
        QTest::newRow("other expression") << ExistingIndex{"C", "PAGPEDID", {}, "(NPEDIDO||ESTACAO)", false, true} << computed << false;
        QTest::newRow("columns for an expression") << ExistingIndex{"C", "PAGPEDID", {"ESTACAO", "NPEDIDO"}, {}, false, true} << computed << false;
    }

    void indexOfTheSuiteServesWhenTableDirectionAndLeadingColumnsMatch()
    {
        QFETCH(ModuleSchema::ExistingIndex, existing);
        QFETCH(ModuleSchema::IndexNeed, need);
        QFETCH(bool, serves);
        // Each row's verdict comes straight from ModuleSchema::serves, with no database involved.
        QCOMPARE(ModuleSchema::serves(existing, need), serves);
    }
};

// QTEST_MAIN runs the private slots in declaration order, which the shared suite depends on.
QTEST_MAIN(TstUpgrade)
#include "tst_upgrade.moc"
