// The money path without windows: cash-register posting, instalments of the receivable accounts and
// the convênio settlement, each read back from the database.
#include "data/CentralData.h"
#include "data/InterfaceData.h"
#include "data/StatementLog.h"
#include "platform/Messages.h"
#include "settlement/QuitacaoConvenio.h"
#include "settlement/Rastro.h"
#include "settlement/Posting.h"
#include "tests/support/TestSuite.h"

#include <QtTest>

#include <cerrno>
#include <system_error>

using namespace QuitacaoConvenio;

// Runs the money path against a fresh suite per test. Each test drives one settlement step, then
// reads the tables back or checks the statement log. The log is compared text for text, so every
// quote, date format and space in the expected statements matters.
class TstSettlement : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSuite> suite;
    // Data module on the central database, which holds PEDIDOS, PAGPEDID, CONTASPR, PARCELAS and
    // MOVCAIXA. It is built after the rows are seeded and is destroyed before the suite in
    // cleanup.
    std::unique_ptr<CentralData> dm;
    // Data module on the interface database. Only the open-order check uses it, and it sees the
    // orders that openOrdersAtTheCounter inserts through suite->iface().
    std::unique_ptr<InterfaceData> dm2;
    // The settlement period runs from 1 to 30 November. In statements it appears as '11/01/26' and
    // '11/30/26', month first with a two-digit year.
    const QDate di{2026, 11, 1};
    const QDate df{2026, 11, 30};
    // The payment date. Statements write it as '12/05/26', and it reads back from the tables as
    // 2026-12-05.
    const QDate pagamento{2026, 12, 5};

    // Builds a context with a register, a session and a fixed clock, so the posted DATAMOV
    // '12/05/26' and HORAMOV '14:07:09' are the same on every run. The session being set is what
    // makes a settlement post movements; convenioSettlementWithoutTheCashRegisterPostsNothing
    // clears it.
    ContextoQuitacao caixa(const QString &convenio = QStringLiteral("Beta & Cia"))
    {
        ContextoQuitacao c;
        c.convenioAtual = convenio;
        c.caixaAtual = QStringLiteral("3");
        c.sessaoCaixa = QStringLiteral("S12");
        c.formaPagCaixa = QStringLiteral("Convênio");
        c.agora = [] { return QDateTime(QDate(2026, 12, 5), QTime(14, 7, 9)); };
        return c;
    }

    // Inserts one order with a single PAGPEDID instalment numbered 1. An empty restante is stored
    // as NULL in PRECOFINAL, VALORRESTANTE and the instalment's VALOR alike, so the same string
    // drives all three columns.
    void addOrder(const QString &est, int n, const QString &convenio, const QDate &date, const QString &restante,
                  const QString &tipo = QStringLiteral("Pedido"), const QString &lab = QStringLiteral("LAB1"))
    {
        suite->central().execute(
            QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, NOME, CONVENIO, DATAPEDIDO, TIPOPEDIDO, PRECOFINAL, "
                           "VALORRESTANTE, LABORATORIO) values (?, ?, 'Cliente', ?, ?, ?, ?, ?, ?)"),
            {est, n, convenio, date, tipo, restante.isEmpty() ? QVariant() : QVariant(restante),
             restante.isEmpty() ? QVariant() : QVariant(restante), lab});
        suite->central().execute(QStringLiteral("insert into PAGPEDID (ESTACAO, NPEDIDO, NPARCELA, VALOR) values (?, ?, 1, ?)"),
                                 {est, n, restante.isEmpty() ? QVariant() : QVariant(restante)});
    }

    // Adds a receivable or payable account whose CODIGOPEDIDO is station plus order number, with
    // or without a dot. It gets parcelas instalments numbered from 1, each worth 10.00.
    void addAccount(int code, const QString &pedido, const QString &natureza, int parcelas)
    {
        suite->central().execute(QStringLiteral("insert into CONTASPR (CODIGOCPR, CODIGOPEDIDO, NATUREZA) values (?, ?, ?)"),
                                 {code, pedido, natureza});
        for (int p = 1; p <= parcelas; ++p)
            suite->central().execute(
                QStringLiteral("insert into PARCELAS (CODIGOCPR, NPARCELA, VALORPARCELA) values (?, ?, 10.00)"), {code, p});
    }

    // Three orders of "Beta & Cia" in November, and rows that must never be touched.
    void seedOrders()
    {
        // Orders 01/7, 01/8 and 02/3 fall inside the period with type Pedido and convênio Beta &
        // Cia, so they are the three that a settlement must pay. Their remaining values add up to
        // 100.10 + 1234.50 + 0.40 = 1335.00.
        addOrder(QStringLiteral("01"), 7, QStringLiteral("Beta & Cia"), QDate(2026, 11, 1), QStringLiteral("100.10"));
        addOrder(QStringLiteral("01"), 8, QStringLiteral("Beta & Cia"), QDate(2026, 11, 15), QStringLiteral("1234.5"));
        addOrder(QStringLiteral("02"), 3, QStringLiteral("Beta & Cia"), QDate(2026, 11, 30), QStringLiteral("0.40"));
        // Order 01/9 is out because of its December date, 01/10 because of its Orcam type, and
        // 01/11 because of its other convênio. Settlements must leave these three unpaid.
        addOrder(QStringLiteral("01"), 9, QStringLiteral("Beta & Cia"), QDate(2026, 12, 1), QStringLiteral("50.00"));
        addOrder(QStringLiteral("01"), 10, QStringLiteral("Beta & Cia"), QDate(2026, 11, 10), QStringLiteral("60.00"),
                 QStringLiteral("Orcam"));
        addOrder(QStringLiteral("01"), 11, QStringLiteral("Alfa Ltda"), QDate(2026, 11, 10), QStringLiteral("70.00"));
        // CODIGOPEDIDO '017' matches station 01 and order 7 without a dot. The account has two
        // instalments.
        addAccount(100, QStringLiteral("017"), QStringLiteral("R"), 2);
        // Accounts 101 and 102 both match order 8 through '01.8'. The instalments test expects
        // only 101's three instalments to be paid.
        addAccount(101, QStringLiteral("01.8"), QStringLiteral("R"), 3);
        addAccount(102, QStringLiteral("01.8"), QStringLiteral("R"), 1);   // second account: left alone
        addAccount(103, QStringLiteral("023"), QStringLiteral("P"), 2);    // payable: left alone
    }

    // Flattens the paid markers of four tables into one string, one row per line with cells joined
    // by |, and NULL written as "null". Comparing the string before and after a call proves that
    // the call changed none of those columns.
    QString snapshot()
    {
        QStringList out;
        for (const QString &sql : {QStringLiteral("select ESTACAO, NPEDIDO, PAGO, DATAPAGAMENTO from PEDIDOS order by 1, 2"),
                                   QStringLiteral("select ESTACAO, NPEDIDO, DATAPAGTO, VALORPAGO from PAGPEDID order by 1, 2"),
                                   QStringLiteral("select CODIGOCPR, NPARCELA, DATAPAGTO, VALORPAGO from PARCELAS order by 1, 2"),
                                   QStringLiteral("select CODMOVCX, NPEDIDO, VALOR from MOVCAIXA order by 1")}) {
            const RowSet rs = suite->central().query(sql);
            for (const auto &row : rs.rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << (v.isNull() ? QStringLiteral("null") : v.toString());
                out << cells.join('|');
            }
        }
        return out.join('\n');
    }

private slots:
    void init()
    {
        // A fresh suite per test, so state from one test never reaches the next. seedRegister runs
        // before the orders are added.
        suite = std::make_unique<TestSuite>();
        suite->seedRegister();
        seedOrders();
        dm = std::make_unique<CentralData>(QString());
        dm2 = std::make_unique<InterfaceData>(QString(), QString());
        // Clears the log after all seeding, so that each test's log starts with the statements of
        // the code under test.
        StatementLog::clear();
    }

    void cleanup()
    {
        // Tears down in reverse order of creation. The default locale is reset because
        // postingWritesTheExactStatements switches it to Brazilian Portuguese.
        dm2.reset();
        dm.reset();
        suite.reset();
        QLocale::setDefault(QLocale::c());
    }

    void postingWritesTheExactStatements()
    {
        // With this locale, QString number formatting would give 1234,50. The expected INSERT
        // requires 1234.50.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));   // comma decimals must not leak
        // The convênio is 20 characters long, and HISTORICO keeps only the first 17 characters of
        // "Convênio " plus the convênio, which gives 'Convênio Beta & C'. Station 01 and order 8
        // join into NPEDIDO '018'.
        LancaMovCaixa(*dm, QStringLiteral("01"), QStringLiteral("8"), caixa(QStringLiteral("Beta & Cia Comercial")));
        QCOMPARE(StatementLog::texts(),
                 (QStringList{
                     "delete from movcaixa where valor is null or valor = 0.00",
                     "Select VALORRESTANTE, LABORATORIO from Pedidos where ESTACAO = '01' and NPEDIDO = '8'",
                     "Select NPEDIDO, DATAMOV, VALOR from MOVCAIXA where NPEDIDO = '018'",
                     "Select Max(CODMOVCX) MAIORCOD from MOVCAIXA",
                     "INSERT INTO MOVCAIXA (CODMOVCX, CAIXA, SESSAO, DATAMOV, HORAMOV, VALOR, FORMAPAG, HISTORICO, "
                     "NPEDIDO, SINALQUITACAO, TIPOMOV, ENTRADASAIDA, NUMPARCELA, NUMDOCUMENTO, NUMMOVIMENTO, LABORATORIO, "
                     "VALORORIGINAL, DESCONTO) VALUES (1, '3', 'S12', '12/05/26', '14:07:09', 1234.50, 'Convênio', "
                     "'Convênio Beta & C', '018', 'Quitação', 'Venda', 'Entrada', 0, 0, 0, 'LAB1', 1234.50, 0.00)"}));
        // The order's remaining value "1234.5" is stored with two decimals in both VALOR and
        // VALORORIGINAL.
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA"), QStringLiteral("VALOR = 1234.50 and VALORORIGINAL = 1234.50")), 1);
    }

    void postingIsOncePerOrder()
    {
        // Makes 40 the highest stored CODMOVCX, so the next posting must take 40 + 1 = 41.
        suite->exec(QStringLiteral("insert into MOVCAIXA (CODMOVCX, NPEDIDO, VALOR) values (40, 'X1', 5.00)"));
        LancaMovCaixa(*dm, QStringLiteral("01"), QStringLiteral("7"), caixa());
        QCOMPARE(suite->scalar(QStringLiteral("select CODMOVCX from MOVCAIXA where NPEDIDO = '017'")).toInt(), 41);
        StatementLog::clear();
        LancaMovCaixa(*dm, QStringLiteral("01"), QStringLiteral("7"), caixa());
        // The second call still clears the zero movements, and stops at the duplicate test.
        const QStringList second = StatementLog::texts();
        // The first posting of order 7 logged all five statements. The repeat logs only the
        // zero-movement delete, the order select and the MOVCAIXA lookup for '017', and it sends
        // no Max or INSERT.
        QCOMPARE(second.size(), 3);
        QCOMPARE(second.first(), SqlPosting::apagaMovimentosZerados());
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA"), QStringLiteral("NPEDIDO = '017'")), 1);
    }

    // Order 999 of station 09 has no PEDIDOS row, so the select returns nothing and the posting
    // uses value 0 and an empty laboratory.
    void zeroMovementIsRemovedByTheNextPosting()
    {
        // An order missing from PEDIDOS still gets a movement, of 0.00 and without laboratory.
        LancaMovCaixa(*dm, QStringLiteral("09"), QStringLiteral("999"), caixa(QStringLiteral("Ana")));
        QCOMPARE(suite->scalar(QStringLiteral("select HISTORICO from MOVCAIXA where NPEDIDO = '09999'")).toString(),
                 QStringLiteral("Convênio Ana"));
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA"), QStringLiteral("VALOR = 0 and LABORATORIO = ''")), 1);
        LancaMovCaixa(*dm, QStringLiteral("01"), QStringLiteral("7"), caixa());
        // The posting of order 7 begins with the delete of null or 0.00 movements, which removes
        // '09999'.
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA"), QStringLiteral("NPEDIDO = '09999'")), 0);
        // Only the movement of '017' remains, which shows that the deleted zero row is not counted
        // again.
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 1);
    }

    void hostileValuesAreStoredLiterally()
    {
        // Quotes and statement text in every context field must end up as column data. HISTORICO
        // is cut to 17 characters, so only "Convênio D'Ouro';" survives.
        ContextoQuitacao c = caixa(QStringLiteral("D'Ouro'; delete from PEDIDOS; --"));
        c.caixaAtual = QStringLiteral("x' or '1'='1");
        c.formaPagCaixa = QStringLiteral("Cartão 'crédito'");
        // Stores the laboratory L'ab, with the quote doubled in this literal, so the value read
        // back from PEDIDOS also carries a quote into the INSERT.
        suite->exec(QStringLiteral("update PEDIDOS set LABORATORIO = 'L''ab' where NPEDIDO = 7"));
        LancaMovCaixa(*dm, QStringLiteral("01"), QStringLiteral("7"), c);
        const RowSet rs = suite->central().query(
            QStringLiteral("select CAIXA, FORMAPAG, HISTORICO, LABORATORIO from MOVCAIXA where NPEDIDO = '017'"));
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.rows[0][0].toString(), QStringLiteral("x' or '1'='1"));
        QCOMPARE(rs.rows[0][1].toString(), QStringLiteral("Cartão 'crédito'"));
        QCOMPARE(rs.rows[0][2].toString(), QStringLiteral("Convênio D'Ouro';"));
        QCOMPARE(rs.rows[0][3].toString(), QStringLiteral("L'ab"));
        // The six seeded orders are all still present, so the text in the convênio ran as no
        // statement.
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS")), 6);
    }

    // Each row gives the order number, posted under station 01, and the account:instalment pairs
    // expected to be paid afterwards.
    void instalments_data()
    {
        QTest::addColumn<QString>("npedido");
        QTest::addColumn<QString>("paid");   // CODIGOCPR:NPARCELA of the instalments paid afterwards
        // Order 7 matches account 100 through '017'.
        QTest::newRow("code without the dot") << "7" << "100:1,100:2";
        // Order 8 matches accounts 101 and 102 through '01.8'. Only the first account found, 101,
        // is paid.
        QTest::newRow("code with the dot, first account only") << "8" << "101:1,101:2,101:3";
        // Order 3 is seeded under station 02, so '013' and '01.3' match no account and nothing is
        // paid.
        QTest::newRow("no account") << "3" << "";
    }

    void instalments()
    {
        QFETCH(QString, npedido);
        QFETCH(QString, paid);
        QuitaParcelas(*dm, QStringLiteral("01"), npedido, pagamento);
        // An instalment counts as paid only if it has the payment date and VALORPAGO equal to
        // VALORPARCELA.
        const RowSet rs = suite->central().query(QStringLiteral(
            "select CODIGOCPR, NPARCELA from PARCELAS where DATAPAGTO = '2026-12-05' and VALORPAGO = VALORPARCELA "
            "order by 1, 2"));
        QStringList got;
        for (const auto &row : rs.rows)
            got << row[0].toString() + ':' + row[1].toString();
        QCOMPARE(got.join(','), paid);
        // The account lookup is the first statement sent. It tries the code both without and with
        // a dot and only considers nature R, so account 103 is never a candidate.
        QCOMPARE(StatementLog::texts().first(),
                 QStringLiteral("Select CodigoCPR, CodigoPedido, Natureza from CONTASPR where Natureza = 'R' and "
                                "(CodigoPedido = '01%1' OR CodigoPedido = '01.%1')")
                     .arg(npedido));
        // paid.left(3) is the three-digit account code, such as 100. The update is made per
        // account, not per instalment.
        if (!paid.isEmpty())
            QVERIFY(StatementLog::texts().contains(QStringLiteral(
                "Update PARCELAS set DataPagto = '12/05/26', ValorPago = ValorParcela where CodigoCPR = %1")
                                                       .arg(paid.left(3))));
    }

    void convenioSettlementWithTheCashRegister()
    {
        QList<int> passos;
        int total = -1;
        // A longer trace left by an earlier settlement: nothing of it may remain.
        QFile old(Rastro::arquivo());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Leaves 5000 bytes of old content in the trace. The later comparison with exactly one
        // line proves that the file is truncated, not appended to.
        old.write(QByteArray(5000, 'x'));
        old.close();
        QuitaConvenio(*dm, caixa(), di, df, pagamento,
                      {[&](int t) { total = t; }, [&](int n) { passos << n; }});
        // Orders 01/7, 01/8 and 02/3 are settled. The other three seeded orders fail the convênio,
        // date or type filter.
        QCOMPARE(total, 3);
        // The bar moves with each group of orders sent, and ends on the last order.
        QVERIFY(!passos.isEmpty() && std::is_sorted(passos.begin(), passos.end()));
        QCOMPARE(passos.last(), 3);
        // The settlement's own statements in their order, without those of its record.
        QStringList log;
        for (const QString &t : StatementLog::texts())
            if (!t.contains(QLatin1String("QUITACAO_")) && !t.contains(QLatin1String("QUITACOES")))
                log << t;
        // The orders are marked paid, then listed.
        const qsizetype marca = log.indexOf(QStringLiteral(
            "Update PEDIDOS set PAGO = 'T', DATAPAGAMENTO = '12/05/26' where CONVENIO = 'Beta & Cia' and CONVENIO IS NOT "
            "NULL and CONVENIO <> '' and DATAPEDIDO >= '11/01/26' and DATAPEDIDO <= '11/30/26' and TIPOPEDIDO = 'Pedido'"));
        const qsizetype lista = log.indexOf(QStringLiteral(
            "Select ESTACAO||NPEDIDO as PEDIDO from PEDIDOS WHERE CONVENIO = 'Beta & Cia'  and CONVENIO IS NOT NULL and "
            "CONVENIO <> ''  AND DATAPEDIDO BETWEEN '11/01/26' and '11/30/26' and TIPOPEDIDO = 'Pedido'"));
        // The orders must be marked paid before they are listed.
        QVERIFY(marca >= 0 && lista > marca);
        QVERIFY(log.contains(QStringLiteral(
            "Update PAGPEDID set DATAPAGTO = '12/05/26', VALORPAGO = VALOR where ESTACAO||NPEDIDO = '018'")));

        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T' and DATAPAGAMENTO = '2026-12-05'")), 3);
        // The three orders outside the filter keep a NULL payment date.
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("DATAPAGAMENTO is null")), 3);
        QCOMPARE(suite->count(QStringLiteral("PAGPEDID"), QStringLiteral("DATAPAGTO = '2026-12-05' and VALORPAGO = VALOR")), 3);
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 3);
        // One movement per settled order, summing to 100.10 + 1234.50 + 0.40 = 1335.00. Decimal
        // text avoids floating-point rounding in the comparison.
        QCOMPARE(Decimal::fromVariant(suite->scalar(QStringLiteral("select sum(VALOR) from MOVCAIXA"))).toSqlText(),
                 QStringLiteral("1335.00"));

        // The trace file holds the last order's statement, CR LF ended.
        QFile trace(Rastro::arquivo());
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QString lastOrder = log.filter(QStringLiteral("Update PAGPEDID")).last();
        // The trace holds only the last statement in Latin-1, which is what a run that finishes
        // leaves behind.
        QCOMPARE(trace.readAll(), lastOrder.toLatin1() + "\r\n");

        // A second settlement of the same period moves the dates and posts nothing twice.
        QuitaConvenio(*dm, caixa(), di, df, QDate(2026, 12, 6));
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("DATAPAGAMENTO = '2026-12-06'")), 3);
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 3);
    }

    void traceFileFailureGivesTheSystemsReason()
    {
        // A trace file on a full disk: the device that is always full stands for it.
        const QString path = suite->path(QStringLiteral("QUITACONV.TXT"));
        QFile::remove(path);
        // A symbolic link to /dev/full lets the open succeed, while every write fails with ENOSPC.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
        Rastro rastro(path);
        try {
            rastro.grava(QStringLiteral("Update PAGPEDID set DATAPAGTO = '12/05/26'"));
            QFAIL("a full disk cannot take the trace");
        } catch (const std::runtime_error &e) {
            const QString message = QString::fromUtf8(e.what());
            // The error text must include the system's own wording for ENOSPC as well as the file
            // name, so the user sees both the cause and the file.
            QVERIFY2(message.contains(QString::fromStdString(std::generic_category().message(ENOSPC))), e.what());
            QVERIFY2(message.contains(QStringLiteral("QUITACONV.TXT")), e.what());
        }
    }

    void convenioSettlementWithoutTheCashRegisterPostsNothing()
    {
        ContextoQuitacao c = caixa();
        // Without a session the orders are still paid, but no cash movement is written.
        c.sessaoCaixa.clear();
        QuitaConvenio(*dm, c, di, df, pagamento);
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T'")), 3);
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 0);
    }

    void failureHalfwayLeavesEveryTableAsBefore()
    {
        // The trigger makes the update of order 8's PAGPEDID rows raise a database error carrying
        // this text. That happens partway through the settlement, after order 7 may already have
        // been processed.
        suite->exec(QStringLiteral("create exception FALHA 'falha no segundo pagamento'"));
        suite->exec(QStringLiteral("create trigger FALHA_PAGPEDID for PAGPEDID before update as begin "
                                   "if (new.NPEDIDO = 8) then exception FALHA; end"));
        const QString before = snapshot();
        try {
            QuitaConvenio(*dm, caixa(), di, df, pagamento);
            QFAIL("the settlement must fail");
        } catch (const DatabaseError &e) {
            QVERIFY(e.message().contains(QStringLiteral("falha no segundo pagamento")));
        }
        // Everything the settlement changed before the failure must be undone, since the snapshot
        // covers all four tables.
        QCOMPARE(snapshot(), before);
        // The trace shows the statement that failed.
        QFile trace(Rastro::arquivo());
        QVERIFY(trace.open(QIODevice::ReadOnly));
        // '018' in the trace shows that a statement is written to the trace before it is executed.
        QVERIFY(trace.readAll().contains("'018'"));
    }

    void traceFileThatCannotBeWrittenChangesNothing()
    {
        // A directory with the trace's name makes the trace file impossible to open. The
        // settlement must throw without having changed any row.
        QDir(suite->root()).mkdir(QStringLiteral("QUITACONV.TXT"));   // a folder where the file should go
        const QString before = snapshot();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, QuitaConvenio(*dm, caixa(), di, df, pagamento));
        QCOMPARE(snapshot(), before);
    }

    void emptyConvenioChangesNothing()
    {
        // Order 11 now has an empty convênio. Settling with an empty convênio must still change
        // nothing, because the statements also require CONVENIO <> ''.
        suite->exec(QStringLiteral("update PEDIDOS set CONVENIO = '' where NPEDIDO = 11"));
        const QString before = snapshot();
        QuitaConvenio(*dm, caixa(QString()), di, df, pagamento);
        QCOMPARE(snapshot(), before);
    }

    void aCodeTakenMeanwhileIsTakenAgain()
    {
        // Another workstation stores the next code after the settlement has read the highest one.
        bool taken = false;
        // A null total callback is accepted. The progress callback inserts code 1 once, acting as
        // another workstation writing between the read of the highest code and the insert.
        QuitaConvenio(*dm, caixa(), di, df, pagamento,
                      {nullptr, [&](int) {
                           if (!taken) {
                               suite->exec(QStringLiteral("insert into MOVCAIXA (CODMOVCX, NPEDIDO, VALOR) values (1, 'X', 9.00)"));
                               taken = true;
                           }
                       }});
        QVERIFY(taken);
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 4);
        // Four distinct codes show that the settlement did not reuse the code that was taken.
        QCOMPARE(suite->scalar(QStringLiteral("select count(distinct CODMOVCX) from MOVCAIXA")).toInt(), 4);
        // The settlement's three movements end up as codes 2, 3 and 4, all above the code 1 that
        // was taken.
        QCOMPARE(suite->scalar(QStringLiteral("select list(CODMOVCX) from (select CODMOVCX from MOVCAIXA where "
                                              "NPEDIDO <> 'X' order by 1)")).toString(),
                 QStringLiteral("2,3,4"));
    }

    void openOrdersAtTheCounter_data()
    {
        QTest::addColumn<int>("abertos");
        QTest::addColumn<QString>("message");
        // No open orders gives an empty message. One order and several orders give two different
        // messages.
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << mensagemAbertos(Abertos::Um);
        QTest::newRow("two") << 2 << mensagemAbertos(Abertos::Varios);
    }

    void openOrdersAtTheCounter()
    {
        QFETCH(int, abertos);
        QFETCH(QString, message);
        // These orders go into the interface database, which is the one verificaPedidosAbertos
        // reads through dm2.
        for (int i = 0; i < abertos; ++i)
            suite->iface().execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO) "
                                                  "values ('01', ?, 'Beta & Cia', '2026-11-20', 'Pedido')"),
                                   {500 + i});
        // An Orcam order in the period must never be counted, because the select requires
        // TIPOPEDIDO = 'Pedido'.
        suite->iface().execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO) "
                                              "values ('01', 600, 'Beta & Cia', '2026-11-20', 'Orcam')"));
        // The last argument receives warnings. Here it ignores them.
        const Abertos a = verificaPedidosAbertos(*dm2, QStringLiteral("Beta & Cia"), QStringLiteral("11/01/26"),
                                                 QStringLiteral("11/30/26"), [](const QString &) {});
        QCOMPARE(mensagemAbertos(a), message);
        QVERIFY(StatementLog::texts().contains(QStringLiteral(
            "Select ESTACAO, NPEDIDO, VENDEDOR, CONVENIO, DATAPEDIDO from PEDIDOS WHERE CONVENIO = 'Beta & Cia' and "
            "DATAPEDIDO between '11/01/26' and '11/30/26' AND TIPOPEDIDO = 'Pedido'")));
    }

    void openOrderCheckThatFailsIsShownAndStillCounted()
    {
        QStringList avisos;
        // An empty period date does not convert: the select fails, then so does the count.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 verificaPedidosAbertos(*dm2, QStringLiteral("Beta & Cia"), QString(), QStringLiteral("11/30/26"),
                                                        [&](const QString &aviso) { avisos << aviso; }));
        // The failed select produces exactly one warning, and the later failure of the count
        // surfaces as the DatabaseError.
        QCOMPARE(avisos.size(), 1);
        // The warning begins with a fixed prefix followed by a carriage return, and then the
        // statement that failed.
        QVERIFY(avisos[0].startsWith(QStringLiteral("Erro tentando executar o seguinte comando: \rSelect ESTACAO")));
    }
};

// QTest runs each private slot as a test, calling init before it and cleanup after it, and runs
// data-driven tests once per data row.
QTEST_MAIN(TstSettlement)
#include "tst_settlement.moc"
