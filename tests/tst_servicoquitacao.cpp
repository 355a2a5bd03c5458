// The settlement service on its own: this test links the window-free settlement library and
// nothing above it, so it builds only while the service needs no window.
#include "data/CentralData.h"
#include "data/ModuleSchema.h"
#include "data/Schema.h"
#include "platform/SuitePaths.h"
#include "settlement/Estorno.h"
#include "settlement/QuitacaoExtrato.h"
#include "settlement/ServicoQuitacao.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace ServicoQuitacao;

// Registers `Comando` with Qt's metatype system so it can be a data column and be read back with
// `QFETCH`.
Q_DECLARE_METATYPE(ServicoQuitacao::Comando)

class TstServicoQuitacao : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_central;

    // The settled period is November 2026, and the payment date falls after it, in December. This
    // keeps settled orders apart from the ones paid on 20 November.
    const Periodo novembro{QDate(2026, 11, 1), QDate(2026, 11, 30)};
    const QDate pagamento{2026, 12, 5};

    // Inserts an order at station '01' together with one instalment of the same value. PAGO is set
    // to 'T' only when a payment date is given, so the paid flag and the date are always both
    // present or both null.
    void pedido(int n, const QString &convenio, const QDate &data, const QString &valor, const QString &tipo = "Pedido",
                const QVariant &pagoEm = {})
    {
        m_central->execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO, "
                                          "VALORRESTANTE, PAGO, DATAPAGAMENTO) values ('01', ?, ?, ?, ?, ?, ?, ?)"),
                           {n, convenio, data, tipo, valor, pagoEm.isNull() ? QVariant() : QVariant(QStringLiteral("T")),
                            pagoEm});
        m_central->execute(QStringLiteral("insert into PAGPEDID (ESTACAO, NPEDIDO, NPARCELA, VALOR) values ('01', ?, 1, ?)"),
                           {n, valor});
    }

    // Counts orders whose DATAPAGAMENTO equals the given date, which is how the tests see what a
    // settlement or reversal touched.
    int pagosEm(const QDate &data)
    {
        return m_central->query(QStringLiteral("select count(*) from PEDIDOS where DATAPAGAMENTO = ?"), {data})
            .rows[0][0]
            .toInt();
    }

private slots:
    // Each test gets a fresh temporary suite root with a 'dados' folder and a newly created,
    // upgraded central database. The fixture orders for Beta & Cia are: order 1 open, order 2
    // already paid, order 3 a budget ('Orcam'), and order 5 dated December. Order 4 belongs to
    // Alfa.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("dados")));
        SuitePaths::setSuiteRootForTests(m_dir->path());
        m_central = std::make_unique<Connection>(QStringLiteral("servico"));
        m_central->setDatabase(m_dir->path() + QStringLiteral("/dados/praxolin.bd"));
        Schema::createCentral(*m_central);
        ModuleSchema::upgrade(*m_central, ModuleSchema::Database::Central);
        pedido(1, QStringLiteral("Beta & Cia"), QDate(2026, 11, 5), QStringLiteral("10.00"));
        pedido(2, QStringLiteral("Beta & Cia"), QDate(2026, 11, 10), QStringLiteral("20.00"), QStringLiteral("Pedido"),
               QDate(2026, 11, 20));
        pedido(3, QStringLiteral("Beta & Cia"), QDate(2026, 11, 12), QStringLiteral("40.00"), QStringLiteral("Orcam"));
        pedido(4, QStringLiteral("Alfa"), QDate(2026, 11, 5), QStringLiteral("80.00"));
        pedido(5, QStringLiteral("Beta & Cia"), QDate(2026, 12, 1), QStringLiteral("160.00"));
    }

    // The connection is closed and the suite root cleared before the temporary directory is
    // removed.
    void cleanup()
    {
        m_central->close();
        m_central.reset();
        SuitePaths::setSuiteRootForTests(QString());
        m_dir.reset();
    }

    // Each command selects its own orders: Quitar every real order of the period, paid or not; the
    // extrato's period only the open ones; the extrato's order only itself.
    void previaOfEachCommand_data()
    {
        QTest::addColumn<Comando>("comando");
        QTest::addColumn<int>("pedidos");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("jaPagos");
        const QString beta = QStringLiteral("Beta & Cia");
        // Worked case: the convênio command takes orders 1 and 2 (10.00 + 20.00 = 30.00), one of
        // them already paid. The extrato takes only open order 1. The apostrophe row names a
        // convênio with a quote that matches nothing, giving 0 orders and 0.00.
        QTest::newRow("convênio") << Comando(QuitaConvenio{beta, novembro, pagamento}) << 2 << "30.00" << 1;
        QTest::newRow("extrato") << Comando(QuitaExtrato{beta, novembro, pagamento}) << 1 << "10.00" << 0;
        QTest::newRow("pedido") << Comando(QuitaPedido{beta, ChavePedido("01", 1), novembro, pagamento}) << 1 << "10.00" << 0;
        QTest::newRow("apostrophe") << Comando(QuitaConvenio{"D'Ávila", novembro, pagamento}) << 0 << "0.00" << 0;
    }
    void previaOfEachCommand()
    {
        QFETCH(Comando, comando);
        QFETCH(int, pedidos);
        QFETCH(QString, total);
        QFETCH(int, jaPagos);
        const Registro::Previa p = previa(*m_central, comando);
        QCOMPARE(p.pedidos, pedidos);
        // The total is rescaled to two decimals before being turned into text, so "30.00" compares
        // regardless of the scale the sum carries.
        QCOMPARE(p.total.rescaled(2).toSqlText(), total);
        QCOMPARE(p.jaPagos, jaPagos);
    }

    // A settlement and its reversal each say, once committed, whose orders they changed.
    void settlesWhatItSelectsRecordsItAndReversesIt()
    {
        // The test's own connection is closed while CentralData works, and reopened only after
        // dm's connection is closed. This keeps one connection open on the database at a time.
        m_central->close();
        CentralData dm{QString()};
        QSignalSpy alterados(&dm.pedidosAlterados, &PedidosAlterados::doConvenio);
        ContextoQuitacao quem;
        quem.usuario = QStringLiteral("MARIA");
        const MotorQuitacao::Resultado feita =
            executa(dm, quem, QuitaConvenio{QStringLiteral("Beta & Cia"), novembro, pagamento}, {});
        // The first recorded settlement gets code 1, and the same code is what `estorna` is given
        // below.
        QCOMPARE(feita.codigo, 1);
        QCOMPARE(feita.pedidos.size(), 2);
        QCOMPARE(feita.quitacao.convenio, QStringLiteral("Beta & Cia"));
        QCOMPARE(alterados.size(), 1);
        QCOMPARE(alterados.takeFirst().at(0).toString(), QStringLiteral("Beta & Cia"));
        dm.SQLConnection1.close();
        // Both November orders now carry the December payment date, including order 2, which was
        // already paid on the 20th. Their instalments carry it too.
        QCOMPARE(pagosEm(pagamento), 2);
        QCOMPARE(m_central->query(QStringLiteral("select count(*) from PAGPEDID where DATAPAGTO = ?"), {pagamento})
                     .rows[0][0]
                     .toInt(),
                 2);
        m_central->close();

        // Reversed twice: the second is refused, and says nothing changed.
        estorna(dm, quem, {feita.codigo, QStringLiteral("lançada no dia errado"), {}});
        // The reversal emits one signal naming the convênio. The refused second reversal emits
        // none, and afterwards no order is paid on the settlement date.
        QCOMPARE(alterados.size(), 1);
        QCOMPARE(alterados.takeFirst().at(0).toString(), QStringLiteral("Beta & Cia"));
        QVERIFY_THROWS_EXCEPTION(Estorno::Recusado, estorna(dm, quem, {feita.codigo, QStringLiteral("de novo"), {}}));
        QCOMPARE(alterados.size(), 0);
        dm.SQLConnection1.close();
        QCOMPARE(pagosEm(pagamento), 0);
    }

    // The extrato's order is settled through its list; when the list no longer shows that order as
    // current, nothing is settled rather than another order.
    void theOrderCommandSettlesOnlyTheOrderItNames()
    {
        m_central->close();
        CentralData dm{QString()};
        // Opens Beta & Cia's November orders ordered by date, so the current row is order 1 (5
        // November).
        dm.PEDIDOS.setCommandText(QuitacaoExtrato::Sql::pedidosDoPeriodo(
            CentralData::PedidosColumns, QuitacaoExtrato::Sql::Ordem::PorData, QStringLiteral("Beta & Cia"),
            novembro.inicioSql(), novembro.fimSql()));
        dm.PEDIDOS.open();
        QCOMPARE(dm.PEDIDOS.text(QStringLiteral("NPEDIDO")), QStringLiteral("1"));
        QSignalSpy alterados(&dm.pedidosAlterados, &PedidosAlterados::doConvenio);
        const QuitaPedido outro{QStringLiteral("Beta & Cia"), ChavePedido(QStringLiteral("01"), 5), novembro, pagamento};
        // Order 5 is not the list's current order, so `executa` throws. The cursor stays on order
        // 1, and no change is signalled.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, executa(dm, {}, outro, {}));
        QCOMPARE(dm.PEDIDOS.text(QStringLiteral("NPEDIDO")), QStringLiteral("1"));
        QCOMPARE(alterados.size(), 0);

        const QuitaPedido atual{QStringLiteral("Beta & Cia"), ChavePedido(QStringLiteral("01"), 1), novembro, pagamento};
        // Naming the current order settles exactly that one order, confirmed afterwards by a
        // single order paid on the settlement date.
        QCOMPARE(executa(dm, {}, atual, {}).pedidos.size(), 1);
        dm.PEDIDOS.close();
        dm.SQLConnection1.close();
        QCOMPARE(pagosEm(pagamento), 1);
    }
};

// Runs without a GUI application object, matching the window-free library this test links.
QTEST_GUILESS_MAIN(TstServicoQuitacao)
#include "tst_servicoquitacao.moc"
