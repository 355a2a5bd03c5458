// The roads of a settlement and of a statement through the real main window: Quitar with the period
// dialog, the open-order check, the wait panel and the success message; Extrato opening the
// extrato window modally and giving the buttons back when it closes.
#include "app/FormConvenios.h"
#include "session/Sessao.h"
#include "app/ProgramEntry.h"
#include "closing/PeriodDialog.h"
#include "controls/DBMaskEdit.h"
#include "data/CentralData.h"
#include "platform/Messages.h"
#include "settlement/QuitacaoConvenio.h"
#include "settlement/windows/WaitPanel.h"
#include "extrato/ExtratoWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Widgets.h"

#include <QPushButton>
#include <QtTest>

// TstFlows drives the real Program through its widgets. Each test slot starts from the three
// orders that init inserts and ends with cleanup's teardown, so no program or rows carry over from
// one slot to the next. The messages the program shows are read back from messages->messages and
// messages->confirmations.
class TstFlows : public QObject, ProgramFixture {
    Q_OBJECT


    FormConvenios &form() { return *program->form; }

    // The arguments are the convênio, then optionally the caixa, session and payment form that the
    // MOVCAIXA rows are later checked against, as in {"Beta & Cia", "4", "S7", "Dinheiro"}. If
    // QVERIFY fails here, it returns from start only: the test is marked failed, but the caller
    // goes on.
    void start(const QStringList &args)
    {
        // The logon is written before the program is created, so it is in place when create runs.
        suite->writeLogon(QStringLiteral("ADMIN"));
        program = std::make_unique<Program>();
        QVERIFY(program->create(args));
        program->show();
    }

    // Types the period (and the payment date) into the open dialog and confirms it.
    void confirmPeriod(const QString &from, const QString &to, const QString &payment = {})
    {
        PeriodDialog *d = form().PainelPeriodo3;
        QVERIFY(d->isVisible());
        // The existing text is selected so the keystrokes replace it, and only the digits are
        // typed: "01/11/26" becomes "011126".
        auto type = [](QLineEdit *box, const QString &date) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString(date).remove(QLatin1Char('/')));
        };
        type(d->DBEdit16, from);
        type(d->DBEdit84, to);
        // A null payment means it was left out, as the extrato flow does, and the payment box is
        // then not touched; an empty but non-null string would still be typed.
        if (!payment.isNull())
            type(d->EditDataPagamento, payment);
        // For Quitar the tests assert right after this click, so the settlement has finished by
        // then. For the extrato the click enters the window's modal loop, which is why that test
        // arms its timer beforehand.
        d->BotTotaliza3->click();
    }

    // True only when all five buttons are enabled. The flows turn them off while they run, and the
    // tests check that they come back.
    bool commandsEnabled()
    {
        return form().BotSairConv->isEnabled() && form().BitBtn2->isEnabled() && form().BotQuitaConvenio->isEnabled() &&
               form().BotTotalizaDeb->isEnabled() && form().BotPesqConvenio->isEnabled();
    }

private slots:
    void init()
    {
        setUpProgram();
        // For n = 1..3, each order is dated on the 5th, 10th and 15th of November 2026 and has one
        // instalment of 25.00. A November period therefore finds three orders.
        for (int n = 1; n <= 3; ++n) {
            suite->central().execute(
                QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, NOME, CONVENIO, DATAPEDIDO, TIPOPEDIDO, VALORRESTANTE) "
                               "values ('01', ?, 'Cliente', 'Beta & Cia', ?, 'Pedido', 25.00)"),
                {n, QDate(2026, 11, n * 5)});
            suite->central().execute(QStringLiteral("insert into PAGPEDID (ESTACAO, NPEDIDO, NPARCELA, VALOR) values ('01', ?, 1, 25.00)"),
                                     {n});
        }
    }

    void cleanup() { tearDownProgram(); }

    void quitarFromTheCashRegister()
    {
        start({QStringLiteral("Beta & Cia"), QStringLiteral("4"), QStringLiteral("S7"), QStringLiteral("Dinheiro")});
        form().BotQuitaConvenio->click();
        // The commands are already off as soon as Quitar opens the period dialog, before any
        // period is confirmed.
        QVERIFY(!commandsEnabled());
        confirmPeriod(QStringLiteral("01/11/26"), QStringLiteral("30/11/26"), QStringLiteral("05/12/26"));
        QCOMPARE(messages->messages.size(), 1);
        // Only the first line of the message is compared, so the lines after it may carry the
        // totals.
        QCOMPARE(messages->messages[0].section('\n', 0, 0), QStringLiteral("Procedimento concluído com sucesso."));
        QCOMPARE(messages->confirmations.size(), 1);
        QCOMPARE(form().PainelPeriodo3->escolha().convenio, QStringLiteral("Beta & Cia"));
        // The typed "05/12/26" is stored as 2026-12-05 on all three orders. Each order gets one
        // cash movement, carrying the caixa, session and form given to start.
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T' and DATAPAGAMENTO = '2026-12-05'")), 3);
        QCOMPARE(suite->count(QStringLiteral("PAGPEDID"), QStringLiteral("VALORPAGO = 25")), 3);
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA"), QStringLiteral("CAIXA = '4' and SESSAO = 'S7' and FORMAPAG = 'Dinheiro'")), 3);
        QVERIFY(!form().PainelAguarde->isVisible());
        QVERIFY(commandsEnabled());
    }

    // The refusal keeps the Part's sentence, then names each order with its counter and seller and
    // says what to do.
    void quitarRefusedWhileOrdersAreOpenAtTheCounter_data()
    {
        QTest::addColumn<int>("abertos");
        QTest::addColumn<QString>("message");
        // Order 1 has seller ANA. Order 2 has a null seller, so its line leaves out the seller
        // part.
        QTest::newRow("one") << 1
                             << QuitacaoConvenio::mensagemAbertos(QuitacaoConvenio::Abertos::Um) +
                                    QStringLiteral("\n\nAberto no balcão:\n  Pedido 1 da estação 02, vendedor ANA, de 20/11/26"
                                                   "\n\nConclua ou cancele este pedido na estação em que está aberto e quite "
                                                   "de novo.");
        QTest::newRow("two") << 2
                             << QuitacaoConvenio::mensagemAbertos(QuitacaoConvenio::Abertos::Varios) +
                                    QStringLiteral("\n\nAbertos no balcão:\n  Pedido 1 da estação 02, vendedor ANA, de 20/11/26"
                                                   "\n  Pedido 2 da estação 02, de 20/11/26\n\nConclua ou cancele estes "
                                                   "pedidos nas estações em que estão abertos e quite de novo.");
    }

    void quitarRefusedWhileOrdersAreOpenAtTheCounter()
    {
        QFETCH(int, abertos);
        QFETCH(QString, message);
        // The open orders go into the interface database at station 02. The settlement's own
        // orders in the central database must stay unpaid.
        for (int n = 1; n <= abertos; ++n)
            suite->iface().execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, VENDEDOR, CONVENIO, DATAPEDIDO, "
                                                  "TIPOPEDIDO) values ('02', ?, ?, 'Beta & Cia', '2026-11-20', 'Pedido')"),
                                   {n, n == 1 ? QVariant(QStringLiteral("ANA")) : QVariant()});
        start({QStringLiteral("Beta & Cia")});
        form().BotQuitaConvenio->click();
        confirmPeriod(QStringLiteral("01/11/26"), QStringLiteral("30/11/26"), QStringLiteral("05/12/26"));
        // Joining with '|' makes any extra message show up as extra text, so the comparison fails.
        QCOMPARE(messages->messages.join('|'), message);
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("DATAPAGAMENTO is not null")), 0);
        // The period entered stays stored.
        const RowSet p = suite->iface().query(QStringLiteral("select DATAINICIAL, DATAFINAL from PERIODO"));
        // "01/11/26" is kept as 2026-11-01 in PERIODO even though the settlement was refused.
        QCOMPARE(p.rows[0][0].toDate(), QDate(2026, 11, 1));
        QVERIFY(commandsEnabled());
    }

    void quitarThatFailsHidesThePanelAndChangesNothing()
    {
        suite->exec(QStringLiteral("create exception FALHA 'falha no pagamento'"));
        // The exception is raised only on order 2's instalment, not at the start. The zero counts
        // afterwards show that no order keeps a payment date and no cash movement remains.
        suite->exec(QStringLiteral("create trigger FALHA_PAGPEDID for PAGPEDID before update as begin "
                                   "if (new.NPEDIDO = 2) then exception FALHA; end"));
        start({QStringLiteral("Beta & Cia"), QStringLiteral("4"), QStringLiteral("S7"), QStringLiteral("Dinheiro")});
        form().BotQuitaConvenio->click();
        confirmPeriod(QStringLiteral("01/11/26"), QStringLiteral("30/11/26"), QStringLiteral("05/12/26"));
        QCOMPARE(messages->messages.size(), 1);
        // The database's refusal explained in Portuguese, its own text beneath.
        const QString falha = messages->messages[0];
        QVERIFY2(falha.startsWith(QStringLiteral("O banco de dados recusou a operação por uma regra própria.\n\n"
                                                 "Texto original do banco de dados:\n")),
                 qPrintable(falha));
        QVERIFY(falha.contains(QStringLiteral("falha no pagamento")));
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("DATAPAGAMENTO is not null")), 0);
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 0);
        QVERIFY(!form().PainelAguarde->isVisible());
        QVERIFY(commandsEnabled());
    }

    void quitarWithoutTheInterfaceDatabaseReportsOnlyItsCause()
    {
        start({QStringLiteral("Beta & Cia")});
        // The interface database is removed only after start, so the program opens normally and
        // the failure is met at the click.
        suite->iface().close();
        QVERIFY(QFile::remove(suite->interfacePath()));
        form().BotQuitaConvenio->click();
        QCOMPARE(messages->messages.size(), 1);
        // The message from the click is taken as the cause. Every message after confirming must
        // equal it.
        const QString cause = messages->messages[0];
        confirmPeriod(QStringLiteral("01/11/26"), QStringLiteral("30/11/26"), QStringLiteral("05/12/26"));
        // Confirming meets the same cause again, and nothing else.
        for (const QString &m : std::as_const(messages->messages))
            QCOMPARE(m, cause);
        QVERIFY(form().PainelPeriodo3->isVisible());
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("DATAPAGAMENTO is not null")), 0);
        // The dialog stays open after the failure, and cancelling it is what gives the commands
        // back.
        form().PainelPeriodo3->BotCancTotConv->click();
        QVERIFY(commandsEnabled());
    }

    void extratoOpensTheStatementModally()
    {
        start({QStringLiteral("Beta & Cia")});
        // Both start out opposite to the expected values, so if the timer never fires, the
        // comparisons below fail.
        int listed = -1;
        bool buttonsWhileOpen = true;
        // The extrato runs its own modal loop: look at it from inside and close it.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(modal<ExtratoWindow>());
            auto *w = modal<ExtratoWindow>();
            QTRY_VERIFY(w->Label6->text().startsWith(QStringLiteral("Lista")));
            // Read while the window is open: the three November orders of the convênio. Once it
            // closes, PEDIDOS is expected to be closed again.
            listed = program->dm->PEDIDOS.recordCount();
            buttonsWhileOpen = commandsEnabled();
            w->BitBtn1->click();
        });
        form().BitBtn2->click();
        // No payment date is passed, so the extrato confirms with only the period typed.
        confirmPeriod(QStringLiteral("01/11/26"), QStringLiteral("30/11/26"));
        QCOMPARE(listed, 3);
        QVERIFY(!buttonsWhileOpen);
        QVERIFY(commandsEnabled());
        QVERIFY(!program->dm->PEDIDOS.isOpen());
        QVERIFY(messages->messages.isEmpty());
    }
};

QTEST_MAIN(TstFlows)
#include "tst_flows.moc"
