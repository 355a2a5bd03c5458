// The link to the server breaking under the program: dropped between commands, dropped while a
// settlement or a reversal commits (its answer lost, or the commit itself lost), and stalled (the
// packets held, not refused). The program reaches the server through scripts/delay-proxy.py, which
// the test tells when and how to break the link; the checks read the database directly.
#include "data/CentralData.h"
#include "settlement/Atomic.h"
#include "settlement/QuitacaoConvenio.h"
#include "settlement/Estorno.h"
#include "settlement/windows/QuitacoesWindow.h"
#include "settlement/windows/WaitPanel.h"
#include "data/InterfaceData.h"
#include "controls/DBGrid.h"
#include "controls/ServerWaitWindow.h"
#include "extrato/ExtratoWindow.h"
#include "closing/ClosingPanel.h"
#include "data/StatementLog.h"
#include "platform/Messages.h"
#include "settlement/Registro.h"
#include "session/Sessao.h"
#include "tests/DelayProxy.h"
#include "tests/support/TestSuite.h"
#include "tests/support/Widgets.h"

#include <QProcess>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Cancels a connection's call from another thread after a while, as the wait panel's Cancelar does;
// not at all when it is destroyed first.
class CancelLater {
public:
    CancelLater(Connection &c, std::chrono::milliseconds after)
    {
        m_thread = std::thread([&c, after, this] {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, after, [this] { return m_stop; }))
                return;
            fired = true;
            c.cancel();
        });
    }
    ~CancelLater()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    std::atomic<bool> fired{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}

class TstLinkServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSuite> suite;
    std::unique_ptr<DelayProxy> proxy;

    // Beside the ports of the tests' shared server (+100 the benchmark, +101 the faults test).
    static int proxyPort()
    {
        const int shared = TestSuite::testServer().section(QLatin1Char('/'), 1).toInt();
        return (shared > 0 ? shared : 3057) + 102;
    }

    void seedOrders(int count)
    {
        Connection &c = suite->central();
        for (int n = 1; n <= count; ++n) {
            c.execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, NOME, CONVENIO, DATAPEDIDO, TIPOPEDIDO, "
                                     "VALORRESTANTE) values ('01', ?, 'Cliente', 'Beta & Cia', ?, 'Pedido', 12.30)"),
                      {n, QDate(2026, 11, n)});
            c.execute(QStringLiteral("insert into PAGPEDID (ESTACAO, NPEDIDO, NPARCELA, VALOR) values ('01', ?, 1, 12.30)"),
                      {n});
        }
    }

    static ContextoQuitacao caixa()
    {
        ContextoQuitacao c;
        c.convenioAtual = QStringLiteral("Beta & Cia");
        c.caixaAtual = QStringLiteral("1");
        c.sessaoCaixa = QStringLiteral("S1");
        c.formaPagCaixa = QStringLiteral("Convênio");
        c.usuario = QStringLiteral("MARIA");
        c.estacao = QStringLiteral("02");
        return c;
    }

    static MotorQuitacao::Resultado settle(CentralData &dm, bool registra = true)
    {
        MotorQuitacao::Opcoes opcoes;
        opcoes.registra = registra;
        return QuitacaoConvenio::QuitaConvenio(dm, caixa(), QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2026, 12, 5),
                                               {}, opcoes);
    }

    // The link breaks the first time `db` commits a transaction.
    void breakAtCommit(Connection &db, const QString &breakage)
    {
        auto done = std::make_shared<bool>(false);
        db.setBeforeCommit([this, breakage, done] {
            if (!*done)
                QVERIFY(proxy->command(breakage));
            *done = true;
        });
    }

    int count(const QString &table, const QString &where = {}) { return suite->count(table, where); }

    // A run of the program whose central database is reached through the proxy; ADMIN, a
    // supervisor, on workstation 01.
    static Sessao sessaoPeloProxy(CentralData &dm, InterfaceData &dm2)
    {
        Sessao sessao;
        sessao.central = &dm;
        sessao.interfaceData = &dm2;
        sessao.usuarioLogado = QStringLiteral("ADMIN");
        sessao.estacaoAtual = QStringLiteral("01");
        return sessao;
    }

    // The link stalls as soon as `painel` shows; the user presses its Cancelar when it is offered,
    // and the link comes back. Returns whether Cancelar was offered.
    std::shared_ptr<bool> stallAndCancel(WaitPanel *painel)
    {
        auto offered = std::make_shared<bool>(false);
        auto *user = new QTimer(painel);
        user->setInterval(100);
        connect(user, &QTimer::timeout, painel, [this, painel, user, offered] {
            if (painel->BotCancelar->isVisible()) {
                *offered = true;
                user->stop();
                // Through the window, as the window system delivers a person's click.
                QWidget *janela = painel->window();
                QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, {},
                                  painel->BotCancelar->mapTo(janela, painel->BotCancelar->rect().center()));
                QVERIFY(proxy->command(QStringLiteral("release")));
            }
        });
        connect(painel, &WaitPanel::emCurso, painel, [this, user](bool sim) {
            if (sim && !user->isActive()) {
                QVERIFY(proxy->command(QStringLiteral("hold")));
                user->start();
            }
        });
        return offered;
    }

    template <typename T>
    void onceShown(const std::function<void(T *)> &act) { ::onceShown<T>(this, act); }

private slots:
    void initTestCase()
    {
        if (TestSuite::testServer().isEmpty())
            QSKIP("FB_TEST_SERVER not set: run through scripts/run-tests.sh");
    }

    void init()
    {
        suite = std::make_unique<TestSuite>(TestSuite::Options{TestSuite::testServer(), QString()});
        suite->seedRegister();
        proxy = std::make_unique<DelayProxy>();
        QVERIFY(proxy->start(TestSuite::testServer(), proxyPort()));
    }

    void cleanup()
    {
        proxy.reset();
        suite.reset();
    }

    // Whatever the next command is, it attaches again and runs once; the window is told.
    void droppedLinkIsRepairedByTheNextCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("select") << "select";
        QTest::newRow("insert") << "insert";
        QTest::newRow("grouped statements") << "group";
        QTest::newRow("transaction") << "transaction";
    }

    void droppedLinkIsRepairedByTheNextCommand()
    {
        QFETCH(QString, command);
        CentralData dm(proxy->address());
        Connection &db = dm.SQLConnection1;
        int reconnected = 0;
        db.setReconnectedHandler([&] { ++reconnected; });
        QCOMPARE(db.query(QStringLiteral("select count(*) from CONVENIO")).rows[0][0].toInt(), 3);
        QVERIFY(proxy->command(QStringLiteral("drop")));

        const QString insert = QStringLiteral("insert into ROTAS (ROTA, MOTOQUEIRO) values ('%1', 'Zeca')");
        if (command == QLatin1String("select")) {
            QCOMPARE(db.query(QStringLiteral("select count(*) from CONVENIO")).rows[0][0].toInt(), 3);
        } else if (command == QLatin1String("insert")) {
            QCOMPARE(db.execute(insert.arg(QStringLiteral("R9"))), 1);
        } else if (command == QLatin1String("group")) {
            db.executeGrouped({insert.arg(QStringLiteral("R9")), insert.arg(QStringLiteral("R8"))});
        } else {
            Transaction t(db);
            db.execute(insert.arg(QStringLiteral("R9")));
            t.commit();
        }
        QCOMPARE(reconnected, 1);
        QCOMPARE(count(QStringLiteral("ROTAS"), QStringLiteral("ROTA = 'R9'")), command == QLatin1String("select") ? 0 : 1);
    }

    // The link breaks while the settlement commits. Its answer lost after the server committed: the
    // program finds its work in the database and reports the success it was. The commit itself lost:
    // the server rolls back, and the program says that nothing was settled. With the record, it
    // reads the record back; without, the orders.
    void settlementCommitInterrupted_data()
    {
        QTest::addColumn<bool>("registra");
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("committed");
        QTest::newRow("record, answer lost") << true << "lose-answers" << true;
        QTest::newRow("record, commit lost") << true << "lose-requests" << false;
        QTest::newRow("orders, answer lost") << false << "lose-answers" << true;
        QTest::newRow("orders, commit lost") << false << "lose-requests" << false;
    }

    void settlementCommitInterrupted()
    {
        QFETCH(bool, registra);
        QFETCH(QString, breakage);
        QFETCH(bool, committed);
        seedOrders(5);
        const QString before = suite->settlementSnapshot();
        CentralData dm(proxy->address());
        breakAtCommit(dm.SQLConnection1, breakage);
        try {
            const MotorQuitacao::Resultado r = settle(dm, registra);
            QVERIFY2(committed, "a settlement that is not in the database was reported as done");
            QCOMPARE(r.pedidos.size(), 5);
            QCOMPARE(r.codigo, registra ? 1 : 0);
        } catch (const DatabaseError &) {
            QVERIFY2(!committed, "a settlement that is in the database was reported as failed");
            QVERIFY(Atomic::mensagemDeFalha(std::current_exception()).contains(QStringLiteral("Nenhum pedido foi quitado")));
        }
        QCOMPARE(count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T'")), committed ? 5 : 0);
        QCOMPARE(count(QStringLiteral("MOVCAIXA")), committed ? 5 : 0);
        QCOMPARE(count(QStringLiteral("QUITACOES")), committed && registra ? 1 : 0);
        if (!committed)
            QCOMPARE(suite->settlementSnapshot(), before);

        // The same program goes on over a new link.
        dm.SQLConnection1.setBeforeCommit(nullptr);
        if (!committed)
            settle(dm, registra);
        QCOMPARE(count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T'")), 5);
    }

    void reversalCommitInterrupted_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("committed");
        QTest::newRow("answer lost") << "lose-answers" << true;
        QTest::newRow("commit lost") << "lose-requests" << false;
    }

    void reversalCommitInterrupted()
    {
        QFETCH(QString, breakage);
        QFETCH(bool, committed);
        seedOrders(3);
        CentralData dm(proxy->address());
        const int codigo = settle(dm).codigo;
        breakAtCommit(dm.SQLConnection1, breakage);
        try {
            Estorno::estorna(dm, codigo, caixa(), QStringLiteral("engano"));
            QVERIFY2(committed, "a reversal that is not in the database was reported as done");
        } catch (const DatabaseError &) {
            QVERIFY2(!committed, "a reversal that is in the database was reported as failed");
        }
        QCOMPARE(count(QStringLiteral("QUITACOES"), QStringLiteral("ESTORNO_DATAHORA is not null")), committed ? 1 : 0);
        QCOMPARE(count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T'")), committed ? 0 : 3);
    }

    // Packets held, not refused: a command waits until it is cancelled, which ends it at once; the
    // settlement it was part of leaves nothing, and the next command works once the link does.
    void stalledLinkIsCancelled()
    {
        seedOrders(3);
        const QString before = suite->settlementSnapshot();
        CentralData dm(proxy->address());
        Connection &db = dm.SQLConnection1;
        QCOMPARE(db.query(QStringLiteral("select count(*) from CONVENIO")).rows[0][0].toInt(), 3);

        QVERIFY(proxy->command(QStringLiteral("hold")));
        {
            CancelLater cancel(db, 300ms);
            QVERIFY_THROWS_EXCEPTION(DatabaseError, db.query(QStringLiteral("select count(*) from CONVENIO")));
            QVERIFY(cancel.fired);
        }
        QVERIFY(proxy->command(QStringLiteral("release")));
        QCOMPARE(db.query(QStringLiteral("select count(*) from CONVENIO")).rows[0][0].toInt(), 3);

        std::unique_ptr<CancelLater> cancel;
        try {
            QuitacaoConvenio::QuitaConvenio(dm, caixa(), QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2026, 12, 5),
                                            {[&](int) {
                                                 QVERIFY(proxy->command(QStringLiteral("hold")));
                                                 cancel = std::make_unique<CancelLater>(db, 300ms);
                                             },
                                             {}});
            QFAIL("a cancelled settlement cannot end");
        } catch (const DatabaseError &) {
            const QString message = Atomic::mensagemDeFalha(std::current_exception());
            QVERIFY2(message.contains(QStringLiteral("cancelada")), qPrintable(message));
            QVERIFY(message.contains(QStringLiteral("Nenhum pedido foi quitado")));
        }
        cancel.reset();
        QVERIFY(proxy->command(QStringLiteral("release")));
        QCOMPARE(suite->settlementSnapshot(), before);
        settle(dm);
        QCOMPARE(count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T'")), 3);
    }

    // The same from the wait panel, its calls in the background: after a few seconds without
    // progress it offers Cancelar, whose click ends the stalled settlement.
    void waitPanelCancelsAStalledSettlement()
    {
        seedOrders(3);
        const QString before = suite->settlementSnapshot();
        CentralData dm(proxy->address());
        WaitPanel painel;
        painel.cancela = [&] { dm.SQLConnection1.cancel(); };
        bool offered = false;
        QTimer user;
        user.setInterval(100);
        connect(&user, &QTimer::timeout, this, [&] {
            if (painel.BotCancelar->isVisible()) {
                offered = true;
                user.stop();
                QTest::mouseClick(painel.BotCancelar, Qt::LeftButton);
            }
        });
        try {
            painel.mostra();
            const auto esconde = qScopeGuard([&] { painel.esconde(); });
            QuitacaoConvenio::QuitaConvenio(dm, caixa(), QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2026, 12, 5),
                                            {[&](int total) {
                                                 painel.inicia(total);
                                                 QVERIFY(proxy->command(QStringLiteral("hold")));
                                                 user.start();
                                             },
                                             [&](int n) { painel.avanca(n); }});
            QFAIL("a cancelled settlement cannot end");
        } catch (const DatabaseError &) {
            QVERIFY(Atomic::mensagemDeFalha(std::current_exception()).contains(QStringLiteral("cancelada")));
        }
        QVERIFY(offered);
        QVERIFY(proxy->command(QStringLiteral("release")));
        QCOMPARE(suite->settlementSnapshot(), before);
    }

    // The extrato's settlement of its period and a reversal from the list of settlements, on a
    // stalled link: their wait panels offer Cancelar, which ends the call; nothing changed, the user
    // is told so and the next command works.
    void windowsCancelAStalledSettlementAndReversal()
    {
        seedOrders(3);
        const QString before = suite->settlementSnapshot();
        CentralData dm(proxy->address());
        InterfaceData dm2(TestSuite::testServer(), QString());
        Sessao sessao = sessaoPeloProxy(dm, dm2);
        sessao.caixaAtual = QStringLiteral("1");   // the settlement posts cash: its reversal is made at the register
        sessao.sessaoCaixa = QStringLiteral("S1");
        sessao.formaPagCaixa = QStringLiteral("Convênio");
        Messages::Recorder messages;
        {
            ExtratoWindow w(sessao, QStringLiteral("Beta & Cia"));
            w.comecaNoPeriodo({QDate(2026, 11, 1), QDate(2026, 11, 30)});
            w.show();
            QTRY_COMPARE(dm.PEDIDOS.recordCount(), 3);
            w.MaskEdit1->setText(QStringLiteral("05/12/26"));
            const auto offered = stallAndCancel(w.PainelAguarde);
            w.QuitaroPERODOselecionado1->trigger();
            QVERIFY(*offered);
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY2(messages.messages.value(0).contains(QStringLiteral("cancelada")), qPrintable(messages.messages.join('|')));
            QVERIFY(messages.messages.value(0).contains(QStringLiteral("Nenhum pedido foi quitado")));
            QCOMPARE(suite->settlementSnapshot(), before);
            QVERIFY(w.BitBtn1->isEnabled() && w.DBGrid1->isEnabled());
        }

        settle(dm);
        const QString settled = suite->settlementSnapshot();
        messages.messages.clear();
        QuitacoesWindow w(sessao, QStringLiteral("Beta & Cia"));
        w.show();
        w.Lista->setCurrentCell(0, 0);
        const auto offered = stallAndCancel(w.PainelAguarde);
        onceShown<EstornoDialog>([&](EstornoDialog *d) {
            QTest::keyClicks(d->EditMotivo, QStringLiteral("engano"));
            QTest::keyClicks(d->EditSenha, QStringLiteral("123"));
            QTest::keyClick(d->EditMotivo, Qt::Key_Return);
        });
        w.BotEstornar->click();
        QVERIFY2(*offered, qPrintable(messages.messages.join('|')));
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.messages.value(0).contains(QStringLiteral("Nada foi estornado")), qPrintable(messages.messages.join('|')));
        QCOMPARE(suite->settlementSnapshot(), settled);
        QVERIFY(w.BotEstornar->isEnabled() && w.BotFechar->isEnabled());
    }

    // Over a network the window watches the claim on the convênio itself: a claim that another
    // workstation holds is told on the wait panel once it has waited a moment, and no look is taken
    // ahead of it (its round trips saved); the settlement then runs once the other one ended.
    void windowTellsAWaitForTheConvenioWithoutLookingAhead()
    {
        seedOrders(3);
        CentralData dm(proxy->address());
        InterfaceData dm2(TestSuite::testServer(), QString());
        Sessao sessao = sessaoPeloProxy(dm, dm2);
        Messages::Recorder messages;
        ExtratoWindow w(sessao, QStringLiteral("Beta & Cia"));
        w.comecaNoPeriodo({QDate(2026, 11, 1), QDate(2026, 11, 30)});
        w.show();
        QTRY_COMPARE(dm.PEDIDOS.recordCount(), 3);
        w.MaskEdit1->setText(QStringLiteral("05/12/26"));

        std::atomic<bool> segura = false;
        std::thread outraEstacao([&segura, database = suite->central().database()] {
            Connection outra(QStringLiteral("outra"));
            outra.setDatabase(database);
            outra.begin();
            Registro::reivindica(outra, QStringLiteral("Beta & Cia"), caixa());
            segura = true;
            QThread::msleep(2000);
            outra.commit();
            outra.close();
        });
        QTRY_VERIFY(segura.load());
        bool told = false;
        QTimer look;
        look.setInterval(50);
        connect(&look, &QTimer::timeout, this,
                [&] { told = told || w.PainelAguarde->Label8->text() == WaitPanel::TextoAguardandoConvenio; });
        look.start();
        StatementLog::clear();
        w.QuitaroPERODOselecionado1->trigger();
        look.stop();
        outraEstacao.join();
        QVERIFY(told);
        QVERIFY2(messages.messages.value(0).startsWith(QStringLiteral("Procedimento concluído com sucesso.")),
                 qPrintable(messages.messages.join('|')));
        QCOMPARE(StatementLog::textsContaining(QStringLiteral("select CONVENIO from QUITACAO_CONVENIOS")).size(), 0);
        QCOMPARE(count(QStringLiteral("PEDIDOS"), QStringLiteral("DATAPAGAMENTO = '2026-12-05'")), 3);
    }

    // Compression is asked of a remote server unless the module's own settings turn it off.
    void wireCompressionFollowsTheModuleSetting_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("compressed");
        QTest::newRow("no file") << QByteArray() << "TRUE";
        QTest::newRow("on") << QByteArray("[Rede]\nCompressao=sim\n") << "TRUE";
        QTest::newRow("off") << QByteArray("[Rede]\nCompressao=nao\n") << "FALSE";
    }

    void wireCompressionFollowsTheModuleSetting()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, compressed);
        if (!settings.isEmpty())
            suite->writeFile(QStringLiteral("Convenios.ini"), settings);
        CentralData dm(TestSuite::testServer());
        const RowSet rs = dm.SQLConnection1.query(
            QStringLiteral("select RDB$GET_CONTEXT('SYSTEM', 'WIRE_COMPRESSED') from RDB$DATABASE"));
        QCOMPARE(rs.rows[0][0].toString().trimmed(), compressed);
    }

    // Over a network the extrato reads its orders' details on connections of their own while it
    // reads the list; every pane still shows what the order's own selects give, and moving between
    // orders reads nothing.
    void extratoReadsItsDetailsBesideTheList()
    {
        seedOrders(3);
        Connection &c = suite->central();
        c.execute(QStringLiteral("insert into ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, QDE, UNIDADE) values ('01', 1, 'P2', 'Algodão', 3, 'PC')"));
        c.execute(QStringLiteral("insert into ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, QDE, UNIDADE) values ('01', 1, 'P1', 'Dipirona', 2, 'CX')"));
        c.execute(QStringLiteral("insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA) values ('01', 2, 12, 'Xarope')"));
        c.execute(QStringLiteral("insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA) values ('01', 2, 1, 'Creme')"));
        c.execute(QStringLiteral("insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, COMPONENTEDIG) values ('01', 2, 1, 'A', 'Ureia')"));
        c.execute(QStringLiteral("insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, COMPONENTEDIG) values ('01', 2, 12, 'B', 'Mel')"));
        c.execute(QStringLiteral("insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, COMPONENTEDIG) values ('01', 2, 12, 'A', 'Água')"));
        CentralData dm(proxy->address());
        InterfaceData dm2(TestSuite::testServer(), QString());
        Sessao sessao = sessaoPeloProxy(dm, dm2);
        Messages::Recorder messages;
        // As the program does once the register is shown.
        dm.preparaAuxiliares();
        QTRY_VERIFY(dm.auxiliarPronta(0) && dm.auxiliarPronta(1) && dm.auxiliarPronta(2));
        StatementLog::clear();
        ExtratoWindow w(sessao, QStringLiteral("Beta & Cia"));
        w.comecaNoPeriodo({QDate(2026, 11, 1), QDate(2026, 11, 30)});
        w.show();
        QTRY_COMPARE(dm.PEDIDOS.recordCount(), 3);
        QSet<QString> leram;
        for (const StatementLog::Entry &e : StatementLog::entries())
            if (e.sql.contains(QStringLiteral(" left join ")))
                leram << e.connection;
        QCOMPARE(leram.size(), 3);
        QVERIFY(!leram.contains(dm.SQLConnection1.name()));

        const auto coluna = [](const auto &quantas, const auto &valor) {
            QStringList out;
            for (int r = 0; r < quantas; ++r)
                out << valor(r);
            return out;
        };
        const auto doBanco = [&](const QString &sql, const QString &col) {
            const RowSet rs = c.query(sql);
            return coluna(rs.rowCount(), [&](int r) { return rs.value(r, col).toString(); });
        };
        const auto doPainel = [&](const CachedTable &t, const QString &col) {
            return coluna(t.recordCount(), [&](int r) { return t.valueAt(r, col).toString(); });
        };
        StatementLog::clear();
        for (int r = 0; r < 3; ++r) {
            dm.PEDIDOS.moveTo(r);
            const QString pedido = QStringLiteral(" where ESTACAO = '01' and NPEDIDO = ") + dm.PEDIDOS.text(QStringLiteral("NPEDIDO"));
            const QStringList itens = doBanco(QStringLiteral("select DESCRICAO from ITENS") + pedido, QStringLiteral("DESCRICAO"));
            QCOMPARE(doPainel(dm.ITENS, QStringLiteral("DESCRICAO")), itens);
            if (!itens.isEmpty())
                continue;
            const QStringList formulas = doBanco(QStringLiteral("select NFORMULA from PEDIFORM") + pedido, QStringLiteral("NFORMULA"));
            QCOMPARE(doPainel(dm.PEDIFORM, QStringLiteral("NFORMULA")), formulas);
            for (int f = 0; f < formulas.size(); ++f) {
                dm.PEDIFORM.moveTo(f);
                QCOMPARE(doPainel(dm.COMPEDID, QStringLiteral("COMPONENTEDIG")),
                         doBanco(QStringLiteral("select COMPONENTEDIG from COMPEDID") + pedido + QStringLiteral(" and NFORMULA = ") +
                                     formulas[f],
                                 QStringLiteral("COMPONENTEDIG")));
            }
        }
        for (const StatementLog::Entry &e : StatementLog::entries())
            QVERIFY2(e.connection == c.name(), qPrintable(e.connection + QStringLiteral(": ") + e.sql));
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join('|')));
    }

    // Over a network the closing list reads its figures on a connection of its own while it reads
    // the convênios, and they are the period's open orders all the same.
    void closingListReadsItsFiguresBesideTheList()
    {
        seedOrders(3);
        Connection &c = suite->central();
        c.execute(QStringLiteral("update PEDIDOS set DATAPAGAMENTO = '2026-11-20' where NPEDIDO = 2"));
        c.execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, NOME, CONVENIO, DATAPEDIDO, TIPOPEDIDO, "
                                 "VALORRESTANTE) values ('01', 9, 'Cliente', 'Beta & Cia', '2026-10-31', 'Pedido', 5)"));
        c.execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, NOME, CONVENIO, DATAPEDIDO, TIPOPEDIDO, "
                                 "VALORRESTANTE) values ('02', 1, 'Outro', 'Alfa Ltda', '2026-11-02', 'Pedido', 7.50)"));
        suite->iface().execute(QStringLiteral("insert into PERIODO (DATAINICIAL, DATAFINAL) values ('2026-11-01', '2026-11-30')"));
        CentralData dm(proxy->address());
        InterfaceData dm2(TestSuite::testServer(), QString());
        Sessao sessao = sessaoPeloProxy(dm, dm2);
        Messages::Recorder messages;
        dm.preparaAuxiliares();
        QTRY_VERIFY(dm.auxiliarPronta(0));
        ClosingPanel painel(dm, sessao);
        painel.setReferencia(QDate(2026, 12, 1));
        StatementLog::clear();
        painel.Totaliza(QStringLiteral("Beta & Cia"));
        QSet<QString> leram;
        for (const StatementLog::Entry &e : StatementLog::entries())
            if (e.sql.contains(QStringLiteral("count(P.NPEDIDO)")))
                leram << e.connection;
        QCOMPARE(leram, QSet<QString>{dm.auxiliar(0).name()});

        CachedTable &lista = dm.cds_qryConv;
        QCOMPARE(lista.recordCount(), 3);
        QStringList figuras;
        for (int r = 0; r < lista.recordCount(); ++r)
            figuras << lista.valueAt(r, QStringLiteral("CONVENIO")).toString() + QLatin1Char(' ') +
                           lista.valueAt(r, ClosingFigures::CountField).toString() + QLatin1Char(' ') +
                           lista.valueAt(r, ClosingFigures::RemainingField).value<Decimal>().toSqlText(2) + QLatin1Char(' ') +
                           lista.valueAt(r, ClosingFigures::AgeFields[0]).value<Decimal>().toSqlText(2) + QLatin1Char(' ') +
                           lista.valueAt(r, ClosingFigures::AgeFields[1]).value<Decimal>().toSqlText(2);
        QCOMPARE(figuras, (QStringList{QStringLiteral("Alfa Ltda 1 7.50 7.50 0.00"), QStringLiteral("Beta & Cia 2 24.60 24.60 0.00"),
                                       QStringLiteral("Drogaria São José 0 0.00 0.00 0.00")}));
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join('|')));
    }

    // A window's read on a stalled link: after a moment a window says that the server is being
    // waited for, with Cancelar, which ends the read at once; the user is told that it was
    // cancelled, and the next read works once the link does.
    void windowReadOnAStalledLinkIsCancelled()
    {
        seedOrders(3);
        CentralData dm(proxy->address());
        InterfaceData dm2(TestSuite::testServer(), QString());
        Sessao sessao = sessaoPeloProxy(dm, dm2);
        QCOMPARE(dm.SQLConnection1.query(QStringLiteral("select count(*) from PEDIDOS")).rows[0][0].toInt(), 3);
        Messages::Recorder messages;
        QString said;
        bool cancelarFocused = false;
        QElapsedTimer waited;
        onceShown<ServerWaitWindow>([&](ServerWaitWindow *w) {
            said = w->Mensagem->text();
            cancelarFocused = w->focusWidget() == w->BotCancelar;
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->BotCancelar->mapTo(w, w->BotCancelar->rect().center()));
        });
        QVERIFY(proxy->command(QStringLiteral("hold")));
        waited.start();
        CancelLater rescue(dm.SQLConnection1, 20s);   // without a way out the read would wait for ever
        ExtratoWindow w(sessao, QStringLiteral("Beta & Cia"));
        w.comecaNoPeriodo({QDate(2026, 11, 1), QDate(2026, 11, 30)});
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(messages.messages.size(), 1, 30000);
        QVERIFY2(waited.elapsed() < ServerWaitWindow::EsperaLeituraMs + 5000, "the read waited for the link");
        QCOMPARE(said, ServerWaitWindow::textoAguardando(proxy->address()));
        QVERIFY(cancelarFocused);
        QVERIFY2(!rescue.fired, "nothing offered to end the read");
        QVERIFY2(messages.messages.value(0).contains(QStringLiteral("cancelada")), qPrintable(messages.messages.join('|')));
        QCOMPARE(dm.PEDIDOS.recordCount(), 0);

        QVERIFY(proxy->command(QStringLiteral("release")));
        w.BitBtn3->click();
        QCOMPARE(dm.PEDIDOS.recordCount(), 3);
        QCOMPARE(messages.messages.size(), 1);
    }

    // A server that accepts the connection and never answers is given up after the wait set.
    void attachingToAStalledServerGivesUp()
    {
        QVERIFY(proxy->command(QStringLiteral("hold")));
        CentralData dm(proxy->address());
        dm.SQLConnection1.setConnectTimeout(2);
        CancelLater rescue(dm.SQLConnection1, 30s);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, dm.SQLConnection1.open());
        QVERIFY2(!rescue.fired, "the attach waited until it was cancelled");
        QVERIFY(proxy->command(QStringLiteral("release")));
    }
};

QTEST_MAIN(TstLinkServer)
#include "tst_link_server.moc"
