// Hostile text in every place where text reaches SQL: each string is stored, found or refused
// literally, and no statement does anything its text was not written to do.
#include "session/Estacao.h"
#include "app/FormConvenios.h"
#include "session/Sessao.h"
#include "app/ProgramEntry.h"
#include "data/CentralData.h"
#include "data/InterfaceData.h"
#include "platform/Messages.h"
#include "platform/WinText.h"
#include "settlement/QuitacaoConvenio.h"
#include "settlement/Posting.h"
#include "extrato/ExtratoWindow.h"
#include "tests/support/TestSuite.h"

#include <QtTest>

using namespace QuitacaoConvenio;

namespace {
// The strings tried everywhere. `refused` marks those the suite's code page cannot hold.
void hostileStrings()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("apostrophe") << QStringLiteral("D'Ávila") << false;
    QTest::newRow("always true") << QStringLiteral("x' or '1'='1") << false;
    QTest::newRow("second statement") << QStringLiteral("'; delete from PEDIDOS; --") << false;
    QTest::newRow("200 characters") << QString(200, QLatin1Char('A')) << false;
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x01\x1b") << false;
    QTest::newRow("Windows-1252 accents") << QStringLiteral("ÁÉÍÓÚ çãõ € ‰") << false;
    QTest::newRow("outside Windows-1252") << QStringLiteral("中文 \u20BD") << true;
}
}

class TstHostile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSuite> suite;
    std::unique_ptr<CentralData> dm;
    std::unique_ptr<InterfaceData> dm2;
    std::unique_ptr<Messages::Recorder> messages;

    int pedidos() { return suite->count(QStringLiteral("PEDIDOS")); }

    void addOrder(int n, const QString &convenio, const QString &lab = QStringLiteral("LAB"))
    {
        suite->central().execute(
            QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO, VALORRESTANTE, LABORATORIO) "
                           "values ('01', ?, ?, '2026-11-10', 'Pedido', 5.00, ?)"),
            {n, convenio, lab});
    }

private slots:
    void init()
    {
        suite = std::make_unique<TestSuite>();
        suite->seedRegister();
        addOrder(1, QStringLiteral("Alfa Ltda"));
        addOrder(2, QStringLiteral("Beta & Cia"));
        suite->iface().execute(QStringLiteral("insert into PERIODO (DATAINICIAL, DATAFINAL) values ('2026-11-01', '2026-11-30')"));
        dm = std::make_unique<CentralData>(QString());
        dm2 = std::make_unique<InterfaceData>(QString(), QString());
        messages = std::make_unique<Messages::Recorder>();
    }

    void cleanup()
    {
        messages.reset();
        dm2.reset();
        dm.reset();
        suite.reset();
    }

    // Each row of the shared table runs this test once. `refused` tells the test to expect a
    // DatabaseError and no stored row, instead of a literal round trip.
    void convenioNameInTheRegister_data() { hostileStrings(); }
    void convenioNameInTheRegister()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        dm->Convenios.open();
        dm->Convenios.append();
        dm->Convenios.setValue(QStringLiteral("CODIGOCONVENIO"), 50);
        dm->Convenios.setValue(QStringLiteral("CONVENIO"), text);
        try {
            // A refused text throws here. The catch passes only when the row expects it, and
            // QVERIFY2 prints the server's message otherwise.
            dm->Convenios.post();
            QVERIFY(!refused);
        } catch (const DatabaseError &e) {
            QVERIFY2(refused, qPrintable(e.message()));
        }
        // Both orders from init() are still there, so the "second statement" row deleted nothing.
        QCOMPARE(pedidos(), 2);
        const RowSet rs = suite->central().query(QStringLiteral("select CONVENIO from CONVENIO where CODIGOCONVENIO = 50"));
        if (refused) {
            QCOMPARE(rs.rowCount(), 0);
            return;
        }
        // Only the first 40 characters are expected back. For example, the 200-character row must
        // return as 40 'A's, while "D'Ávila" returns whole with its quote.
        QCOMPARE(rs.rows[0][0].toString(), text.left(40));
        dm->Convenios.close();
        // Reopening makes locate() search rows read again from the database, not the row appended
        // in memory.
        dm->Convenios.open();
        QVERIFY(dm->Convenios.locate(text.left(40)));   // the search finds it by its stored name
    }

    void commandLineArguments_data() { hostileStrings(); }
    void commandLineArguments()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        suite->writeLogon(QStringLiteral("ADMIN"));
        {
            // Two arguments, the second empty: the name is stored as a new convênio.
            Program program;
            QVERIFY(program.create({text, QString()}));
            program.show();
            // The new convênio is expected under code 8. A refused name leaves no such row and
            // yields a message; an accepted one yields none.
            QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CODIGOCONVENIO = 8")), refused ? 0 : 1);
            QCOMPARE(messages->messages.isEmpty(), !refused);
        }
        messages->messages.clear();
        {
            // Four arguments from the cash register: the name is looked up, the rest wait for a posting.
            Program program;
            QVERIFY(program.create({text, text, text, text}));
            program.show();
            // The session keeps the text cut to 20 characters for the register and to 40 for the
            // payment form.
            QCOMPARE(program.sessao.caixaAtual, text.left(20));
            QCOMPARE(program.sessao.formaPagCaixa, text.left(40));
        }
        // Neither start-up path added or removed orders.
        QCOMPARE(pedidos(), 2);
    }

    void cashRegisterValuesAndLaboratory_data() { hostileStrings(); }
    void cashRegisterValuesAndLaboratory()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        // Only a storable text is written to order 2's LABORATORIO, cut to 10 characters. The
        // refused text would fail here, outside the try.
        if (!refused)
            suite->central().execute(QStringLiteral("update PEDIDOS set LABORATORIO = ? where NPEDIDO = 2"), {text.left(10)});
        ContextoQuitacao c;
        c.convenioAtual = text;
        c.caixaAtual = text.left(20);
        c.sessaoCaixa = text.left(20);
        c.formaPagCaixa = text.left(40);
        try {
            // This posts order 2 of workstation '01'. The select below reads it back under NPEDIDO
            // '012'.
            LancaMovCaixa(*dm, QStringLiteral("01"), QStringLiteral("2"), c);
            QVERIFY(!refused);
        } catch (const DatabaseError &e) {
            QVERIFY2(refused, qPrintable(e.message()));
        }
        QCOMPARE(pedidos(), 2);
        const RowSet rs = suite->central().query(
            QStringLiteral("select CAIXA, SESSAO, FORMAPAG, HISTORICO, LABORATORIO from MOVCAIXA where NPEDIDO = '012'"));
        QCOMPARE(rs.rowCount(), refused ? 0 : 1);
        if (refused)
            return;
        QCOMPARE(rs.rows[0][0].toString(), text.left(20));
        QCOMPARE(rs.rows[0][2].toString(), text.left(40));
        // HISTORICO keeps "Convênio " plus the first 8 characters only. "D'Ávila" (7 characters)
        // stays whole, and the 200-'A' row keeps 8.
        QCOMPARE(rs.rows[0][3].toString(), QStringLiteral("Convênio ") + text.left(8));
        QCOMPARE(rs.rows[0][4].toString(), text.left(10));
    }

    void convenioInTheSettlementAndTheStatement_data() { hostileStrings(); }
    void convenioInTheSettlementAndTheStatement()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        // Order 3 is the only order carrying the hostile name, so at most one order can match it.
        if (!refused)
            addOrder(3, text.left(40));
        // The open-order check, the settlement and the extrato all carry the name in their SQL.
        try {
            // The empty lambda discards whatever the check hands it. Abertos::Nenhum is the only
            // result accepted for a storable name.
            QCOMPARE(verificaPedidosAbertos(*dm2, text, QStringLiteral("11/01/26"), QStringLiteral("11/30/26"), [](const QString &) {}), Abertos::Nenhum);
            ContextoQuitacao c;
            c.convenioAtual = text.left(40);
            QuitaConvenio(*dm, c, QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2026, 12, 1));
            QVERIFY(!refused);
        } catch (const DatabaseError &e) {
            QVERIFY2(refused, qPrintable(e.message()));
        }
        QCOMPARE(pedidos(), refused ? 2 : 3);
        // Only the orders of that very name were paid.
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T'")), refused ? 0 : 1);
        // The two seeded orders stay unpaid. A name that widened the WHERE clause, such as the
        // always-true row, would have paid them too.
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("NPEDIDO in (1, 2) and PAGO is null")), 2);

        // Clearing every payment first means the extrato's reading does not depend on the
        // settlement above.
        suite->exec(QStringLiteral("update PEDIDOS set PAGO = null, DATAPAGAMENTO = null"));
        Sessao sessao;
        sessao.central = dm.get();
        sessao.interfaceData = dm2.get();
        ExtratoWindow w(sessao, text.left(40));
        w.show();
        // The wait ends once Label6 no longer starts with "Pagamentos" or once some message was
        // recorded.
        QTRY_VERIFY(!w.Label6->text().startsWith(QStringLiteral("Pagamentos")) || !messages->messages.isEmpty());
        if (!refused)
            QCOMPARE(dm->PEDIDOS.recordCount(), 1);
        QCOMPARE(pedidos(), refused ? 2 : 3);
    }

    void loginNameInTheWorkstationSelect_data() { hostileStrings(); }
    void loginNameInTheWorkstationSelect()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        Sessao sessao;
        // The login name is the text that reaches the workstation select.
        sessao.usuarioLogado = text;
        EfeitosEstacao efeitos;
        try {
            // An empty result with a single message means no workstation matched this exact user.
            QCOMPARE(VerificaEstacao(*dm, sessao, efeitos), QString());
            QVERIFY(!refused);
            QCOMPARE(messages->messages.size(), 1);   // "no workstation" for this user, nobody else's
        } catch (const DatabaseError &e) {
            QVERIFY2(refused, qPrintable(e.message()));
        }
        // No workstation is set, whichever way the call ended.
        QVERIFY(sessao.estacaoAtual.isEmpty());
        // ESTACOES still holds its two rows, so nothing in the select changed the table.
        QCOMPARE(suite->count(QStringLiteral("ESTACOES")), 2);
    }
};

QTEST_MAIN(TstHostile)
#include "tst_hostile.moc"
