// Settlements that can be checked, proved and undone, through the real windows: the confirmation
// before each command, the record each one writes beside the suite's tables, the receipt, and the
// reversal from the list of settlements.
#include "app/FormConvenios.h"
#include "session/Sessao.h"
#include "app/ProgramEntry.h"
#include "settlement/windows/ContextoDaSessao.h"
#include "closing/PeriodDialog.h"
#include "controls/DBMaskEdit.h"
#include "controls/DBGrid.h"
#include "data/CentralData.h"
#include "data/ValorPorExtenso.h"
#include "data/InterfaceData.h"
#include "platform/Messages.h"
#include "reports/ReportModule.h"
#include "reports/ReportOutput.h"
#include "reports/ReportPreview.h"
#include "settlement/Autorizacao.h"
#include "settlement/windows/Comprovante.h"
#include "settlement/windows/Confirmacao.h"
#include "settlement/QuitacaoConvenio.h"
#include "settlement/Registro.h"
#include "settlement/Estorno.h"
#include "settlement/windows/QuitacoesWindow.h"
#include "settlement/windows/WaitPanel.h"
#include "billing/Configuracoes.h"
#include "extrato/ExtratoWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QtTest>
#include <QThread>
#include <atomic>
#include <thread>

// Runs each settlement command through the program's own windows against the suite's database,
// then reads the tables back to check what was settled, recorded and reversed. It uses the
// fixture's suite, program and messages recorder. The cashRegister list is the start-up argument
// list for a run at the cash register. The tests match its values against "Caixa: 4, sessão: S7,
// forma de pagamento: Dinheiro" and the header columns, so changing it changes what those checks
// expect.
class TstRecords : public QObject, ProgramFixture {
    Q_OBJECT

    const QStringList cashRegister{QStringLiteral("Beta & Cia"), QStringLiteral("4"), QStringLiteral("S7"),
                                   QStringLiteral("Dinheiro")};

    // Dereferences program, so it is only usable after start() has created it.
    FormConvenios &form() { return *program->form; }

    // Starts the program as ADMIN with the given arguments. Every test that touches the windows
    // calls this first.
    void start(const QStringList &args)
    {
        // Written before the Program is created, so create() already finds the ADMIN logon.
        suite->writeLogon(QStringLiteral("ADMIN"));
        program = std::make_unique<Program>();
        QVERIFY(program->create(args));
        program->show();
        // Set after show() so the session works as station "01", the ESTACAO of every row that
        // order() and instalment() insert; another station would not match them.
        program->sessao.estacaoAtual = QStringLiteral("01");
    }

    // Inserts one order of station '01' named "Cliente n". With pago given, PAGO becomes 'T' and
    // DATAPAGAMENTO becomes that date; without it both stay null. The order is then open, for
    // example order 1 of init().
    void order(int n, const QDate &date, const QVariant &restante, const QVariant &pago = {},
               const QString &convenio = QStringLiteral("Beta & Cia"), const QString &tipo = QStringLiteral("Pedido"))
    {
        // The values follow the placeholders in order: NPEDIDO, NOME, CONVENIO, DATAPEDIDO,
        // TIPOPEDIDO, VALORRESTANTE, PAGO, DATAPAGAMENTO. Reordering the column list means
        // reordering this list too.
        suite->central().execute(
            QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, NOME, CONVENIO, DATAPEDIDO, TIPOPEDIDO, VALORRESTANTE, "
                           "PAGO, DATAPAGAMENTO, LABORATORIO) values ('01', ?, ?, ?, ?, ?, ?, ?, ?, 'LAB')"),
            {n, QStringLiteral("Cliente %1").arg(n), convenio, date, tipo, restante, pago.isNull() ? QVariant() : QVariant("T"),
             pago});
    }

    // Adds instalment parcela of order n. With pagoEm given it is paid in full, with DATAPAGTO set
    // to pagoEm and VALORPAGO equal to valor. For example, instalment(1, 1, "10.00", 1 Oct) is
    // paid 10.00. Otherwise both columns stay null.
    void instalment(int n, int parcela, const QString &valor, const QVariant &pagoEm = {})
    {
        suite->central().execute(QStringLiteral("insert into PAGPEDID (ESTACAO, NPEDIDO, NPARCELA, VALOR, DATAPAGTO, VALORPAGO) "
                                                "values ('01', ?, ?, ?, ?, ?)"),
                                 {n, parcela, valor, pagoEm, pagoEm.isNull() ? QVariant() : QVariant(valor)});
    }

    // Adds receivable account code tied to the order text pedido, then one PARCELAS row per entry
    // of paidOn, numbered from 1 and each worth 12.50. A non-null date marks that one paid with
    // 12.50. So account(100, "011", {1 Oct, null}) gives 100/1 paid and 100/2 open.
    void account(int code, const QString &pedido, const QList<QVariant> &paidOn)
    {
        suite->central().execute(QStringLiteral("insert into CONTASPR (CODIGOCPR, CODIGOPEDIDO, NATUREZA) values (?, ?, 'R')"),
                                 {code, pedido});
        for (int p = 0; p < paidOn.size(); ++p)
            suite->central().execute(
                QStringLiteral("insert into PARCELAS (CODIGOCPR, NPARCELA, VALORPARCELA, DATAPAGTO, VALORPAGO) values (?, ?, 12.50, ?, ?)"),
                {code, p + 1, paidOn[p], paidOn[p].isNull() ? QVariant() : QVariant("12.50")});
    }

    // What the settlements change and what must come back: every row of the three tables.
    QString tables()
    {
        // Holds one block of text per table, separated by "\n--\n", so a row moving between tables
        // still changes the snapshot.
        QStringList out;
        // Each query is ordered by its key columns, so two snapshots compare equal only when the
        // rows and their values are the same, whatever order the database returns them in.
        for (const QString &sql :
             {QStringLiteral("select ESTACAO, NPEDIDO, PAGO, DATAPAGAMENTO, VALORRESTANTE from PEDIDOS order by 1, 2"),
              QStringLiteral("select ESTACAO, NPEDIDO, NPARCELA, DATAPAGTO, VALORPAGO, VALOR from PAGPEDID order by 1, 2, 3"),
              QStringLiteral("select CODIGOCPR, NPARCELA, DATAPAGTO, VALORPAGO, VALORPARCELA from PARCELAS order by 1, 2")})
            out << rows(sql);
        // The tests compare this string before and after a command or reversal; equality means
        // every listed column of every row came back.
        return out.join(QStringLiteral("\n--\n"));
    }

    // Renders a query as one line per row with cells joined by '|'. A null cell is written as
    // "null", so a null date or value never equals an empty string.
    QString rows(const QString &sql)
    {
        QStringList out;
        // The query goes through the suite's own connection to the central database, not through
        // the program's.
        for (const auto &row : suite->central().query(sql).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("null") : v.toString());
            out << cells.join('|');
        }
        // An empty result gives an empty string, which commands() then compares against an empty
        // expected column.
        return out.join('\n');
    }

    // Keeps exactly one PERIODO row in the interface database. It deletes first, so a second call
    // replaces the period instead of adding another row.
    void storePeriod(const QDate &di, const QDate &df)
    {
        // Without this delete, an earlier period would stay alongside the new one.
        suite->iface().execute(QStringLiteral("delete from PERIODO"));
        suite->iface().execute(QStringLiteral("insert into PERIODO (DATAINICIAL, DATAFINAL) values (?, ?)"), {di, df});
    }

    // Fills the period dialog that Quitar opens and presses its total button. The dates come as
    // dd/MM/yy.
    void confirmPeriod(const QString &from, const QString &to, const QString &payment)
    {
        // Any QVERIFY failure in this helper returns from it only; the calling test goes on to its
        // own checks.
        PeriodDialog *d = form().PainelPeriodo3;
        QVERIFY(d->isVisible());
        // Selects the box's text first, so the typed text replaces it. The slashes are removed
        // before typing, so "01/11/26" goes in as the keys 011126.
        auto type = [](QLineEdit *box, const QString &date) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString(date).remove(QLatin1Char('/')));
        };
        type(d->DBEdit16, from);
        type(d->DBEdit84, to);
        type(d->EditDataPagamento, payment);
        // Clicking this starts the settlement, which then asks its confirmation through the
        // messages recorder.
        d->BotTotaliza3->click();
    }

    // What a command of this run on `convenio` settles or reverses with.
    ContextoQuitacao contexto(const QString &convenio = QStringLiteral("Beta & Cia"))
    {
        // Built from the program's session, so it carries this run's user, station, caixa and
        // sessão. Tests clear fields of a copy to act as another place.
        return contextoDaSessao(program->sessao, convenio);
    }

    // The extrato window of November with the payment date of 5 December.
    std::unique_ptr<ExtratoWindow> statement()
    {
        // Stored before the window opens, so the extrato lists November.
        storePeriod(QDate(2026, 11, 1), QDate(2026, 11, 30));
        // Caller owns the window. It is opened for Beta & Cia on the program's session.
        auto w = std::make_unique<ExtratoWindow>(program->sessao, QStringLiteral("Beta & Cia"));
        w->show();
        // The lambda is needed because QTRY_VERIFY returns with no value on failure, which a
        // function returning a window cannot do. It waits until Label6 starts with "Lista", taken
        // here as the list having loaded.
        [&] { QTRY_VERIFY(w->Label6->text().startsWith(QStringLiteral("Lista"))); }();
        // The payment date is typed only after the list loaded, as "05/12/26".
        w->MaskEdit1->setText(QStringLiteral("05/12/26"));
        return w;
    }

    // Runs one of the three commands through its window, paying on 5 December.
    void settle(const QString &command)
    {
        // CONVENIO goes through the register's Quitar button and the period dialog. The other two
        // go through the extrato window.
        if (command == QLatin1String("CONVENIO")) {
            form().BotQuitaConvenio->click();
            confirmPeriod(QStringLiteral("01/11/26"), QStringLiteral("30/11/26"), QStringLiteral("05/12/26"));
            return;
        }
        // The extrato window lives only until settle() returns, after the command has run.
        auto w = statement();
        if (command == QLatin1String("PEDIDO")) {
            // moveTo is zero-based here: index 1 is the second order listed, order 2, since order
            // 1 was dated earlier.
            program->dm->PEDIDOS.moveTo(1);   // order 2, the second of the list
            w->Quitaropedidoselecionado1->trigger();
        } else {
            // PERIODO settles every order the extrato lists for November. Order 3 is not among
            // them because it was already paid.
            w->QuitaroPERODOselecionado1->trigger();
        }
    }

    // The global ::onceShown must be named with its scope; without it the call would resolve to
    // this member and recurse.
    template <typename T>
    void onceShown(const std::function<void(T *)> &act) { ::onceShown<T>(this, act); }

    // max() of an empty table is null, and a null QVariant converts to 0. So 0 means no
    // settlement, which commands() rules out with codigo > 0.
    int lastSettlement() { return suite->scalar(QStringLiteral("select max(CODQUITACAO) from QUITACOES")).toInt(); }

    // Reverses a settlement from the register's list, typing the reason into the question.
    void reverseFromTheList(int codigo, const QString &reason)
    {
        // chosen stays 0 if the list never showed. It becomes -1 if no row is current once the
        // search ends. The final QCOMPARE therefore fails in both cases.
        int chosen = 0;
        // Registered before the button click, because the list window opens from that click and
        // this handler must act while it is shown.
        onceShown<QuitacoesWindow>([&](QuitacoesWindow *w) {
            // Makes current the row whose first column holds the code. If none matches, the
            // current row stays where it was and chosen reports that row's code.
            for (int r = 0; r < w->Lista->rowCount(); ++r)
                if (w->Lista->item(r, 0)->text().toInt() == codigo)
                    w->Lista->setCurrentCell(r, 0);
            chosen = w->atual() ? w->atual()->codigo : -1;
            // Likewise armed before BotEstornar, so it fills the reversal dialog that the click
            // opens.
            onceShown<EstornoDialog>([&](EstornoDialog *d) {
                QTest::keyClicks(d->EditMotivo, reason);
                QTest::keyClicks(d->EditSenha, QStringLiteral("123"));   // ADMIN's, a supervisor
                // Return in the reason box accepts the dialog with the reason and ADMIN's password
                // already typed.
                QTest::keyClick(d->EditMotivo, Qt::Key_Return);
            });
            w->BotEstornar->click();
            QTest::keyClick(w->Lista, Qt::Key_Escape);
        });
        form().BotQuitacoes->click();
        // Proves both that the list showed and that the reversal targeted the intended settlement.
        QCOMPARE(chosen, codigo);
    }

private slots:
    // Seeds six orders for station '01'. Orders 1 to 3 are the Beta & Cia November "Pedido" rows
    // that settlements select. Order 4 is another type, order 5 belongs to Alfa Ltda, and order 6
    // falls in December.
    void init()
    {
        setUpProgram();
        // November: order 1 with an instalment paid before and a receivable account coded "011" with
        // one of its two instalments paid; order 2 with its account coded "01.2"; order 3 paid before
        // (Quitar settles it again, the extrato does not); rows that are never touched.
        order(1, QDate(2026, 11, 5), QStringLiteral("25.00"));
        order(2, QDate(2026, 11, 10), QStringLiteral("40.50"));
        // Order 3 is seeded paid on 16 November. It is the only order with a DATAPAGAMENTO, which
        // outsideTheCashRegister() counts on.
        order(3, QDate(2026, 11, 15), QStringLiteral("9.90"), QDate(2026, 11, 16));
        order(4, QDate(2026, 11, 12), QStringLiteral("7.00"), {}, QStringLiteral("Beta & Cia"), QStringLiteral("Orcam"));
        order(5, QDate(2026, 11, 12), QStringLiteral("8.00"), {}, QStringLiteral("Alfa Ltda"));
        order(6, QDate(2026, 12, 1), QStringLiteral("6.00"));
        instalment(1, 1, QStringLiteral("10.00"), QDate(2026, 10, 1));
        instalment(1, 2, QStringLiteral("15.00"));
        instalment(2, 1, QStringLiteral("40.50"));
        instalment(3, 1, QStringLiteral("9.90"), QDate(2026, 11, 16));
        // Account 100's two parcelas, one paid and one open, both show up as recorded in the
        // PERIODO row of commands_data.
        account(100, QStringLiteral("011"), {QDate(2026, 10, 1), QVariant()});
        account(101, QStringLiteral("01.2"), {QVariant()});
        // Account 102 never appears in any expected accounts column.
        account(102, QStringLiteral("015"), {QVariant()});
        // Gives station '01' the name and CNPJ that the receipts and printed list show, the CNPJ
        // formatted as 12.345.678/0001-90.
        suite->exec(QStringLiteral("update ESTACOES set ROTULO1 = 'Farmácia Modelo', CNPJ = '12345678000190' where ESTACAO = '01'"));
    }

    // Destroys the program and the suite after each test, so every test starts from init()'s rows.
    void cleanup() { tearDownProgram(); }

    // Each row gives the command, the orders it must settle, their remaining total, and the
    // PAGPEDID and PARCELAS rows it must record. Keys are written as station/order/instalment and
    // account/instalment.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("orders");        // settled, as ESTACAO/NPEDIDO
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("instalments");   // PAGPEDID rows recorded
        QTest::addColumn<QString>("accounts");      // PARCELAS rows recorded
        // Quitar takes orders 1, 2 and 3: 25.00 + 40.50 + 9.90 = 75.40. It records all four of
        // their instalments and no account parcelas.
        QTest::newRow("Quitar") << "CONVENIO" << "01/1,01/2,01/3" << "75.40" << "01/1/1,01/1/2,01/2/1,01/3/1" << "";
        // Only order 2: 40.50, with the one parcela of account 101.
        QTest::newRow("single order of the extrato") << "PEDIDO" << "01/2" << "40.50" << "" << "101/1";
        // Orders 1 and 2 only, since the extrato leaves out order 3, which was paid before: 25.00
        // + 40.50 = 65.50. It records every parcela of accounts 100 and 101.
        QTest::newRow("whole period of the extrato") << "PERIODO" << "01/1,01/2" << "65.50" << "" << "100/1,100/2,101/1";
    }

    // Each command asks first, records itself with the values it changed, and a reversal puts every
    // row back and posts a counter-movement for each movement.
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, orders);
        QFETCH(QString, total);
        QFETCH(QString, instalments);
        QFETCH(QString, accounts);
        // At the cash register, so movements are posted and the question mentions caixa and
        // sessão.
        start(cashRegister);
        // The state that cancelling must keep, and that the reversal must restore.
        const QString before = tables();

        // Cancelling the confirmation changes nothing.
        messages->answer = false;
        // The recorder answers no to the confirmation.
        settle(command);
        QCOMPARE(messages->confirmations.size(), 1);
        const QString question = messages->confirmations.first();
        // One order per comma-separated entry; for Quitar, "01/1,01/2,01/3" gives 3.
        const int n = int(orders.split(',').size());
        // The total is checked as the current locale writes it with two decimals, so this holds in
        // any test locale.
        for (const QString &part : {QStringLiteral("Convênio: Beta & Cia"), QStringLiteral("Período: 01/11/26 a 30/11/26"),
                                    QStringLiteral("Data de pagamento: 05/12/26"), QStringLiteral("Pedidos: %1,").arg(n),
                                    Decimal::parse(total)->toDisplayText(QLocale(), 2),
                                    QStringLiteral("Caixa: 4, sessão: S7, forma de pagamento: Dinheiro")})
            QVERIFY2(question.contains(part), qPrintable(question));
        // Cancelling after the question leaves every row as it was, and writes no record and no
        // movement.
        QCOMPARE(tables(), before);
        QCOMPARE(suite->count(QStringLiteral("QUITACOES")), 0);
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 0);

        messages->answer = true;
        // Cleared so that messages.last() below comes from the confirmed run.
        messages->messages.clear();
        settle(command);
        // The only settlement so far, so the highest code is this one's.
        const int codigo = lastSettlement();
        QVERIFY(codigo > 0);
        QVERIFY(messages->messages.last().startsWith(QStringLiteral("Procedimento concluído com sucesso.\n")));
        // The count of movements is checked only when more than one order was settled.
        QVERIFY(messages->messages.last().contains(QStringLiteral("%1 movimentos de caixa lançados").arg(n)) || n == 1);

        // The header.
        const RowSet h = suite->central().query(QStringLiteral(
            "select COMANDO, USUARIO, ESTACAO, CAIXA, SESSAO, FORMAPAG, CONVENIO, DATAINICIAL, DATAFINAL, DATAPAGAMENTO, "
            "QTDEPEDIDOS, VALORTOTAL, QTDEMOVIMENTOS, ESTORNO_DATAHORA from QUITACOES"));
        // One header row per settlement. A second row would mean the cancelled run, or this one,
        // wrote twice.
        QCOMPARE(h.rowCount(), 1);
        QCOMPARE(h.rows[0][0].toString(), command);
        QCOMPARE(h.rows[0][1].toString(), QStringLiteral("ADMIN"));
        QCOMPARE(h.rows[0][2].toString(), QStringLiteral("01"));
        QCOMPARE((QStringList{h.rows[0][3].toString(), h.rows[0][4].toString(), h.rows[0][5].toString(), h.rows[0][6].toString()}),
                 (QStringList{"4", "S7", "Dinheiro", "Beta & Cia"}));
        QCOMPARE(h.rows[0][7].toDate(), QDate(2026, 11, 1));
        QCOMPARE(h.rows[0][8].toDate(), QDate(2026, 11, 30));
        QCOMPARE(h.rows[0][9].toDate(), QDate(2026, 12, 5));
        // QTDEPEDIDOS and QTDEMOVIMENTOS both equal the order count at the cash register: one
        // movement per settled order.
        QCOMPARE(h.rows[0][10].toInt(), n);
        QCOMPARE(Decimal::fromVariant(h.rows[0][11]).toSqlText(), total);
        QCOMPARE(h.rows[0][12].toInt(), n);
        // A null ESTORNO_DATAHORA is how an active, unreversed settlement reads.
        QVERIFY(h.rows[0][13].isNull());

        // Per order: the value settled and the movement posted for it; the values before and after
        // as the tables had them.
        QCOMPARE(rows(QStringLiteral("select q.ESTACAO || '/' || q.NPEDIDO from QUITACAO_PEDIDOS q order by 1")).split('\n').join(','),
                 orders);
        // Ties each recorded order to the movement it names, where MOVCAIXA.NPEDIDO is station and
        // order joined (order 2 gives '012'), and to its PEDIDOS row with the same value, PAGO and
        // DATAPAGAMENTO. "is not distinct from" makes a null PAGO match a null. All n must match.
        QCOMPARE(suite->scalar(QStringLiteral(
                                   "select count(*) from QUITACAO_PEDIDOS q join MOVCAIXA m on m.CODMOVCX = q.CODMOVCX and "
                                   "m.NPEDIDO = q.ESTACAO || q.NPEDIDO and m.VALOR = q.VALOR join PEDIDOS p on p.ESTACAO = "
                                   "q.ESTACAO and p.NPEDIDO = q.NPEDIDO and p.VALORRESTANTE = q.VALOR and p.PAGO is not "
                                   "distinct from q.PAGO and p.DATAPAGAMENTO = q.DATAPAGAMENTO"))
                     .toInt(),
                 n);
        // Recorded instalments point at their row by RDB$DB_KEY, the database's own row key. They
        // are read back through it here, so a record pointing at the wrong row changes the list.
        QCOMPARE(rows(QStringLiteral("select p.ESTACAO || '/' || p.NPEDIDO || '/' || p.NPARCELA from QUITACAO_PAGPEDID q join "
                                 "PAGPEDID p on p.RDB$DB_KEY = q.CHAVE_LINHA order by 1"))
                     .split('\n').join(','),
                 instalments);
        // Same for the account parcelas recorded.
        QCOMPARE(rows(QStringLiteral("select p.CODIGOCPR || '/' || p.NPARCELA from QUITACAO_PARCELAS q join PARCELAS p on "
                                 "p.RDB$DB_KEY = q.CHAVE_LINHA order by 1")).split('\n').join(','),
                 accounts);
        // Every recorded row holds what the table holds now, and what it held before the settlement.
        QCOMPARE(suite->scalar(QStringLiteral("select count(*) from QUITACAO_PAGPEDID q join PAGPEDID p on p.RDB$DB_KEY = "
                                              "q.CHAVE_LINHA and p.ESTACAO || p.NPEDIDO = q.PEDIDO and p.VALOR = q.VALOR and "
                                              "p.DATAPAGTO = q.DATAPAGTO and p.VALORPAGO = q.VALORPAGO"))
                     .toInt(),
                 suite->count(QStringLiteral("QUITACAO_PAGPEDID")));
        // Together with the PAGPEDID count above, every record row must still match its table row
        // column for column. A single stale value lowers the count below the record's size.
        QCOMPARE(suite->scalar(QStringLiteral("select count(*) from QUITACAO_PARCELAS q join PARCELAS p on p.RDB$DB_KEY = "
                                              "q.CHAVE_LINHA and p.CODIGOCPR = q.CODIGOCPR and p.DATAPAGTO = q.DATAPAGTO and "
                                              "p.VALORPAGO = q.VALORPAGO"))
                     .toInt(),
                 suite->count(QStringLiteral("QUITACAO_PARCELAS")));
        // The settled state; settling again after the reversal must reproduce it exactly.
        const QString after = tables();
        QVERIFY(after != before);

        // The reversal from the register's list of settlements.
        const int movements = suite->count(QStringLiteral("MOVCAIXA"));
        // Going through the register's list checks the whole path: the list, the reversal dialog,
        // ADMIN's password and the confirmation message.
        reverseFromTheList(codigo, QStringLiteral("Data de pagamento errada"));
        QCOMPARE(messages->messages.last(), QStringLiteral("Quitação nº %1 estornada.").arg(codigo));
        // Every listed column of the three tables is back to the seeded values.
        QCOMPARE(tables(), before);
        // Movements are never deleted; each gets one counter-movement. So 3 postings become 6 rows
        // for Quitar.
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 2 * movements);
        // Pairs each counter-movement, an outgoing 'Estorno' in caixa 4, sessão S7, with an
        // earlier incoming 'Quitação' movement of the same order, value, original value and form.
        // It must pair exactly as many as were posted.
        QCOMPARE(suite->scalar(QStringLiteral(
                                   "select count(*) from MOVCAIXA e join MOVCAIXA m on m.NPEDIDO = e.NPEDIDO and m.VALOR = e.VALOR "
                                   "and m.VALORORIGINAL = e.VALORORIGINAL and m.FORMAPAG = e.FORMAPAG and m.SINALQUITACAO = "
                                   "'Quitação' and m.ENTRADASAIDA = 'Entrada' where e.SINALQUITACAO = 'Estorno' and e.TIPOMOV "
                                   "= 'Estorno' and e.ENTRADASAIDA = 'Saída' and e.VALOR > 0 and e.HISTORICO = 'Estorno "
                                   "quitação nº %1 Convênio Beta & C' and e.CAIXA = '4' and e.SESSAO = 'S7' and e.CODMOVCX > "
                                   "m.CODMOVCX")
                                   .arg(codigo))
                     .toInt(),
                 movements);
        // The reversal fields of the header record who reversed, where, why and when.
        const RowSet e = suite->central().query(
            QStringLiteral("select ESTORNO_USUARIO, ESTORNO_ESTACAO, ESTORNO_MOTIVO, ESTORNO_DATAHORA from QUITACOES"));
        QCOMPARE(e.rows[0][0].toString(), QStringLiteral("ADMIN"));
        QCOMPARE(e.rows[0][1].toString(), QStringLiteral("01"));
        QCOMPARE(e.rows[0][2].toString(), QStringLiteral("Data de pagamento errada"));
        QVERIFY(!e.rows[0][3].isNull());

        // Settled again, the orders are posted again: a posting and its reversal add up to nothing.
        settle(command);
        // Reversal leaves the tables as they were before, so the second settlement reaches exactly
        // the same rows and values as the first.
        QCOMPARE(tables(), after);
        // Posting, counter-posting and posting again: 3 × movements rows in all.
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 3 * movements);
    }

    // Each row changes one thing after settlement 1, or settles again, together with the reason
    // the refusal must give.
    void reversalRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("order paid on another date") << "update PEDIDOS set DATAPAGAMENTO = '2026-12-09' where NPEDIDO = 2"
                                                    << "o pedido 2 da estação 01 foi alterado depois dela.";
        QTest::newRow("instalment changed") << "update PAGPEDID set VALORPAGO = 1 where NPEDIDO = 1 and NPARCELA = 2"
                                            << "os pagamentos do pedido 1 da estação 01 foram alterados depois dela.";
        // MOVCAIXA.NPEDIDO '013' is order 3 of station 01, and the message calls its movement
        // number 3.
        QTest::newRow("movement deleted") << "delete from MOVCAIXA where NPEDIDO = '013'"
                                          << "o movimento de caixa 3 do pedido 3 da estação 01 foi alterado ou excluído depois dela.";
        // An empty change means a second Quitar, which becomes settlement nº 2 and re-settles
        // order 1, the first order listed.
        QTest::newRow("settled again") << "" << "o pedido 1 da estação 01 foi quitado de novo depois dela, na quitação nº 2; "
                                                "estorne aquela primeiro.";
    }

    // Anything changed since the settlement: the reversal says which order and changes nothing.
    void reversalRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        start(cashRegister);
        settle(QStringLiteral("CONVENIO"));
        // A second settlement over the same orders is the case where settlement 1 must wait for nº
        // 2 to be reversed.
        if (change.isEmpty())
            settle(QStringLiteral("CONVENIO"));
        else
            suite->exec(change);
        const QString before = tables();
        // The whole MOVCAIXA table, every column, so a refused reversal that posted anything is
        // seen.
        const QString movements = rows(QStringLiteral("select * from MOVCAIXA order by 1"));
        reverseFromTheList(1, QStringLiteral("engano"));
        QCOMPARE(messages->messages.last(), QStringLiteral("Esta quitação não pode ser estornada: ") + message);
        QCOMPARE(tables(), before);
        QCOMPARE(rows(QStringLiteral("select * from MOVCAIXA order by 1")), movements);
        // Neither settlement was marked reversed by the refused attempt.
        QCOMPARE(suite->count(QStringLiteral("QUITACOES"), QStringLiteral("ESTORNO_DATAHORA is not null")), 0);
        if (change.isEmpty()) {
            // Reversed newest first, both go back.
            reverseFromTheList(2, QStringLiteral("engano"));
            reverseFromTheList(1, QStringLiteral("engano"));
            QCOMPARE(suite->count(QStringLiteral("QUITACOES"), QStringLiteral("ESTORNO_DATAHORA is not null")), 2);
            // Only order 3 stays paid, because init() seeded it paid.
            QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("PAGO = 'T'")), 1);   // order 3, paid before
        }
    }

    // Calls Estorno directly, without the windows: a second reversal of the same code is refused
    // with mensagemJaEstornada and changes nothing.
    void reversedOnlyOnce()
    {
        start(cashRegister);
        settle(QStringLiteral("PERIODO"));
        Estorno::estorna(*program->dm, 1, contexto(), QStringLiteral("primeiro"));
        const QString movements = rows(QStringLiteral("select * from MOVCAIXA order by 1"));
        try {
            Estorno::estorna(*program->dm, 1, contexto(), QStringLiteral("segundo"));
            // Reached only if the second call did not throw.
            QFAIL("a settlement is reversed once");
        } catch (const Estorno::Recusado &r) {
            QCOMPARE(r.mensagem(), Estorno::mensagemJaEstornada());
        }
        QCOMPARE(rows(QStringLiteral("select * from MOVCAIXA order by 1")), movements);
        // The first reason stays on the record; the refused call did not overwrite it.
        QCOMPARE(suite->scalar(QStringLiteral("select ESTORNO_MOTIVO from QUITACOES")).toString(), QStringLiteral("primeiro"));
    }

    // A reversal from the extrato's own list of settlements: the list of settlements says so at once,
    // and the extrato shows its orders and their total back without being reopened.
    void aReversalShowsInEveryWindowOfTheConvenio()
    {
        // Starts from the extrato, to check that its own list of settlements and its totals follow
        // a reversal.
        start(cashRegister);
        auto w = statement();
        // Label8's text before settling, which must come back after the reversal.
        const QString total = w->Label8->text();
        w->QuitaroPERODOselecionado1->trigger();
        // Settling empties the extrato's list in place.
        QCOMPARE(program->dm->PEDIDOS.recordCount(), 0);
        QVERIFY(w->Label8->text() != total);
        const int codigo = lastSettlement();
        QString situacao;
        // The handlers are registered before Quitacoes1 is triggered, since the list opens from
        // that trigger.
        onceShown<QuitacoesWindow>([&](QuitacoesWindow *q) {
            onceShown<EstornoDialog>([&](EstornoDialog *d) {
                QTest::keyClicks(d->EditMotivo, QStringLiteral("errada"));
                QTest::keyClicks(d->EditSenha, QStringLiteral("123"));
                QTest::keyClick(d->EditMotivo, Qt::Key_Return);
            });
            q->BotEstornar->click();
            // Read after the reversal and before Escape closes the list, so it is the list's own
            // updated state.
            situacao = q->atual() ? q->atual()->situacao() : QString();
            QTest::keyClick(q->Lista, Qt::Key_Escape);
        });
        w->Quitacoes1->trigger();
        QCOMPARE(messages->messages.last(), QStringLiteral("Quitação nº %1 estornada.").arg(codigo));
        QVERIFY2(situacao.startsWith(QStringLiteral("Estornada")), qPrintable(situacao));
        // Orders 1 and 2 are listed again. Order 3 was paid before the settlement and the extrato
        // does not list it.
        QCOMPARE(program->dm->PEDIDOS.recordCount(), 2);
        // The total is back to what it showed before, without reopening the window.
        QCOMPARE(w->Label8->text(), total);
    }

    // Without the cash register nothing is posted, so nothing is counter-posted; the question says
    // nothing of a cash register.
    void outsideTheCashRegister()
    {
        // Only the convênio is passed, with no caixa or sessão, so the run is not at the cash
        // register.
        start({QStringLiteral("Beta & Cia")});
        settle(QStringLiteral("PERIODO"));
        // The question leaves out the cash register entirely.
        QVERIFY(!messages->confirmations.first().contains(QStringLiteral("Caixa")));
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 0);
        // Both of PERIODO's orders are recorded with no movement.
        QCOMPARE(suite->count(QStringLiteral("QUITACAO_PEDIDOS"), QStringLiteral("CODMOVCX is null")), 2);
        // Reverses directly; there is nothing to counter-post.
        Estorno::estorna(*program->dm, lastSettlement(), contexto(), QStringLiteral("teste"));
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 0);
        // Six orders are seeded and only order 3 has a payment date, so 5 proves that orders 1 and
        // 2 lost theirs.
        QCOMPARE(suite->count(QStringLiteral("PEDIDOS"), QStringLiteral("DATAPAGAMENTO is null")), 5);
    }

    // Enter confirms the real question, Esc cancels it.
    void confirmationKeys()
    {
        // Resetting the recorder lets the question reach a real QMessageBox, which the keys then
        // answer.
        messages.reset();
        for (const auto &[key, expected] : {std::pair{Qt::Key_Return, true}, std::pair{Qt::Key_Escape, false}}) {
            // Armed before pergunta(), which waits for the box to be answered.
            onceShown<QMessageBox>([key](QMessageBox *box) { QTest::keyClick(box, key); });
            Confirmacao::Dados d;
            d.contexto.convenioAtual = QStringLiteral("Beta & Cia");
            // Return gives true and Escape gives false.
            QCOMPARE(Confirmacao::pergunta(d), expected);
        }
    }

    // The receipt as PDF: every part of it read back with pdftotext.
    void receipt()
    {
        start(cashRegister);
        settle(QStringLiteral("CONVENIO"));
        // The receipt is built from the stored record of the settlement, by its code.
        const ReportDocument doc = Comprovante::gera(program->dm->SQLConnection1, lastSettlement());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("comprovante.pdf"));
        ReportModule(QString()).save(doc, pdf);
        QProcess p;
        // -layout keeps the columns on one line each, so a table row reads as one run of text.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(p.waitForFinished(30000) && p.exitCode() == 0, "pdftotext (poppler-utils) failed");
        // simplified() collapses the layout's runs of spaces and line breaks into single spaces,
        // which the expected parts are written with.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        // The receipt prints the record's own time, to the minute.
        const QString stamp = suite->central()
                                  .query(QStringLiteral("select DATAHORA from QUITACOES"))
                                  .rows[0][0]
                                  .toDateTime()
                                  .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        // The amount received is 75.40 − 9.90 = 65.50, since order 3 was paid before. The amount
        // in words matches 65.50, and the 9.90 is reported apart.
        for (const QString &part :
             {QStringLiteral("Farmácia Modelo CNPJ 12.345.678/0001-90 Comprovante de quitação nº 1"),
              QStringLiteral("Convênio: Beta & Cia"),
              QStringLiteral("Período: 01/11/2026 a 30/11/2026 Data de pagamento: 05/12/2026"),
              QStringLiteral("Lançado no caixa 4, sessão S7"), QStringLiteral("Quitado por ADMIN em ") + stamp + QStringLiteral(", estação 01"),
              QStringLiteral("05/11/2026 01 1 Cliente 1 ") + Decimal(2500, 2).toDisplayText(QLocale(), 2),
              QStringLiteral("15/11/2026 01 3 Cliente 3 ") + Decimal(990, 2).toDisplayText(QLocale(), 2),
              QStringLiteral("Total ") + Decimal(7540, 2).toDisplayText(QLocale(), 2),
              QStringLiteral("Forma de pagamento: Dinheiro"),
              // Order 3 was paid before: the drawer receives the other two.
              QStringLiteral("Recebemos de Beta & Cia a importância de R$ ") + Decimal(6550, 2).toDisplayText(QLocale(), 2),
              QStringLiteral("(sessenta e cinco reais e cinquenta centavos), pela quitação dos pedidos acima."),
              QStringLiteral("Dos pedidos acima, 1 (R$ ") + Decimal(990, 2).toDisplayText(QLocale(), 2) +
                  QStringLiteral(") já estava pago e só recebeu a nova data de pagamento."),
              QLocale(QLocale::Portuguese, QLocale::Brazil).toString(QDate::currentDate(), QStringLiteral("d 'de' MMMM 'de' yyyy")),
              QStringLiteral("______"), QStringLiteral("Recebedor: assinatura e carimbo da farmácia"),
              QStringLiteral("Pagador: assinatura e carimbo da empresa"), QStringLiteral("Página 1 de 1")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
        // An active settlement's receipt carries no reversal mark.
        QVERIFY(!text.contains(QStringLiteral("ESTORNADA")));
        // Without billing settings: no PIX charge, and the place is not known.
        QVERIFY(!text.contains(QStringLiteral("PIX")));
        // With no place known, the date line has no ", " before the day and month.
        QVERIFY(!text.contains(QStringLiteral(", ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(QDate::currentDate(), QStringLiteral("d 'de' MMMM"))));
        // The signature lines follow the table in the word processor's file as well.
        const QByteArray rtf = ReportOutput::toRtf(doc);
        // "\row" ends a table row in RTF. The signature text must come after the last one, that
        // is, after the table.
        QVERIFY(rtf.indexOf("Pagador: assinatura e carimbo da empresa") > rtf.lastIndexOf("\\row"));

        // Reversed, every page says that it is worth nothing, in the PDF as well.
        Estorno::estorna(*program->dm, 1, contexto(), QStringLiteral("engano"));
        // Built again after the reversal, from the same record.
        const ReportDocument estornado = Comprovante::gera(program->dm->SQLConnection1, 1);
        QVERIFY(estornado.plainText().contains(QStringLiteral("ESTORNADA em")));
        // Pages are separated by form feeds in the plain text, so each page is checked on its own.
        const QStringList paginas = estornado.plainText().split(QLatin1Char('\f'));
        for (const QString &pagina : paginas)
            QVERIFY2(pagina.contains(QStringLiteral("ESTORNADA — SEM VALOR")), qPrintable(pagina));
        ReportModule(QString()).save(estornado, pdf);
        // Read without -layout; only the presence of the mark in the PDF matters here.
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        const QString lido = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(lido.contains(QStringLiteral("ESTORNADA — SEM VALOR")), qPrintable(lido));
    }

    // The amount of a receipt in words, as Portuguese writes it.
    void amountInWords_data()
    {
        // Amounts are given in centavos; Decimal(centavos, 2) reads them with two decimals, so
        // 31425 is 314.25.
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << qint64(0) << "zero reais";
        QTest::newRow("one cent") << qint64(1) << "um centavo";
        QTest::newRow("one real") << qint64(100) << "um real";
        QTest::newRow("receipt") << qint64(31425) << "trezentos e catorze reais e vinte e cinco centavos";
        QTest::newRow("cem") << qint64(10000) << "cem reais";
        QTest::newRow("cento e um") << qint64(10100) << "cento e um reais";
        QTest::newRow("mil") << qint64(100000) << "mil reais";
        // 1100.00 reads "mil e cem" with an "e", while 1250.00 reads "mil duzentos e cinquenta"
        // without one.
        QTest::newRow("mil e cem") << qint64(110000) << "mil e cem reais";
        QTest::newRow("mil duzentos e cinquenta") << qint64(125000) << "mil duzentos e cinquenta reais";
        QTest::newRow("dois mil e cinco") << qint64(200500) << "dois mil e cinco reais";
        QTest::newRow("milhão") << qint64(100000000) << "um milhão de reais";
        QTest::newRow("milhões e mil") << qint64(200100000) << "dois milhões e mil reais";
        // −10.50 is written as its absolute value; no sign appears in words.
        QTest::newRow("negative") << qint64(-1050) << "dez reais e cinquenta centavos";
    }
    void amountInWords()
    {
        QFETCH(qint64, centavos);
        QFETCH(QString, words);
        QCOMPARE(valorPorExtenso(Decimal(centavos, 2)), words);
    }

    // The list shows the convênio's settlements newest first with their state; the receipt opens in
    // the preview from there, and from the success message.
    void listAndPreview()
    {
        // PEDIDO becomes settlement 1 and PERIODO settlement 2; then settlement 2 is reversed.
        start(cashRegister);
        settle(QStringLiteral("PEDIDO"));
        settle(QStringLiteral("PERIODO"));
        Estorno::estorna(*program->dm, 2, contexto(), QStringLiteral("engano"));
        QuitacoesWindow w(program->sessao, QStringLiteral("Beta & Cia"));
        // Newest first: code 2 in row 0, with its reversal date in column 9; code 1 is still
        // "Ativa".
        QCOMPARE(w.Lista->rowCount(), 2);
        QCOMPARE(w.Lista->item(0, 0)->text(), QStringLiteral("2"));
        QVERIFY(w.Lista->item(0, 9)->text().startsWith(QStringLiteral("Estornada em")));
        QCOMPARE(w.Lista->item(1, 9)->text(), QStringLiteral("Ativa"));
        // Row 0 is current at the start and it is reversed, so the button is off until an active
        // row is chosen.
        QVERIFY(!w.BotEstornar->isEnabled());
        w.Lista->setCurrentCell(1, 0);
        QVERIFY(w.BotEstornar->isEnabled());
        QString shown;
        const auto closePreview = [&](ReportPreviewDialog *preview) {
            shown = preview->windowTitle();
            preview->close();
        };
        // Armed before the click that opens the preview, closing it so the click returns.
        onceShown<ReportPreviewDialog>(closePreview);
        w.BotComprovante->click();
        QCOMPARE(shown, QStringLiteral("Report Preview"));

        // From the success message of a settlement.
        messages->option = true;
        shown.clear();
        onceShown<ReportPreviewDialog>(closePreview);
        settle(QStringLiteral("CONVENIO"));
        QCOMPARE(shown, QStringLiteral("Report Preview"));
    }

    // Reuses the command rows; only command and orders are read by this test.
    void withoutTheRecordsTablesEachCommandSettlesAndSaysSo_data() { commands_data(); }

    // A central database whose record is missing or of an older version: each command asks, settles
    // the same rows and says that no record was kept; its receipt still shows; the list of
    // settlements says what is missing.
    void withoutTheRecordsTablesEachCommandSettlesAndSaysSo()
    {
        QFETCH(QString, command);
        QFETCH(QString, orders);
        // Leaves only version 1 in CONVENIOS_VERSAO, which the program takes as records tables
        // that are missing or too old.
        suite->exec(QStringLiteral("delete from CONVENIOS_VERSAO where VERSAO > 1"));
        start(cashRegister);
        const QString before = tables();
        messages->option = true;
        QString shown;
        onceShown<ReportPreviewDialog>([&](ReportPreviewDialog *preview) {
            shown = preview->windowTitle();
            preview->close();
        });
        settle(command);
        QCOMPARE(messages->confirmations.size(), 1);
        // The order count is the number of commas plus one, for example 3 for "01/1,01/2,01/3".
        QVERIFY2(messages->messages.last().startsWith(QStringLiteral("Procedimento concluído com sucesso.\n%1 pedido")
                                                          .arg(orders.count(',') + 1)),
                 qPrintable(messages->messages.last()));
        QVERIFY2(messages->messages.last().contains(QStringLiteral("Nenhum registro desta quitação foi guardado")),
                 qPrintable(messages->messages.last()));
        // With no record there is no settlement number to mention.
        QVERIFY(!messages->messages.last().contains(QStringLiteral("quitação nº")));
        QCOMPARE(shown, QStringLiteral("Report Preview"));
        // The settlement still happened; only its record is missing.
        QVERIFY(tables() != before);
        QCOMPARE(suite->count(QStringLiteral("QUITACOES")), 0);
        QCOMPARE(suite->count(QStringLiteral("QUITACAO_PEDIDOS")), 0);

        form().BotQuitacoes->click();
        // The list of settlements says the record is missing instead of opening.
        QCOMPARE(messages->messages.last(), Registro::mensagemSemRegistro());
    }

    // The confirmation binds: when another workstation changes the orders between the question and
    // the run, nothing is settled and the question comes again with the new figures.
    void confirmationIsAskedAgainWhenTheOrdersChanged()
    {
        start(cashRegister);
        const QDate di(2026, 11, 1), df(2026, 11, 30), pagamento(2026, 12, 5);
        // The period condition takes the dates month first, as MM/dd/yy.
        const QString condicao = QuitacaoConvenio::Sql::condicaoDoPeriodo(QStringLiteral("Beta & Cia"), QStringLiteral("11/01/26"),
                                                                        QStringLiteral("11/30/26"));
        int runs = 0;
        // The run callback is handed the options of each confirmed attempt. Its first call changes
        // the orders as another station would, so the engine finds the figures different from what
        // was confirmed, asks again, and calls it a second time.
        const auto feita = Confirmacao::confirmaEExecuta(
            {contexto(), di, df, pagamento, {}, {}, {}}, program->dm->SQLConnection1, condicao,
            [&](const MotorQuitacao::Opcoes &opcoes) {
                // Only on the first run: order 7 adds 110.00 and order 1 drops from 25.00 to 30.
                // The total becomes 30 + 40.50 + 9.90 + 110.00 = 190.40 over 4 orders.
                if (runs++ == 0) {   // after the first "yes"
                    order(7, QDate(2026, 11, 20), QStringLiteral("110.00"));
                    suite->exec(QStringLiteral("update PEDIDOS set VALORRESTANTE = 30 where NPEDIDO = 1"));
                }
                return QuitacaoConvenio::QuitaConvenio(*program->dm, contexto(), di, df, pagamento, {}, opcoes);
            });
        QVERIFY(feita.has_value());
        // Two runs and two questions: the first run settled nothing, because its figures no longer
        // matched.
        QCOMPARE(runs, 2);
        QCOMPARE(messages->confirmations.size(), 2);
        const auto reais = [](const char *v) { return QStringLiteral("R$ ") + Decimal::parse(QString::fromLatin1(v))->toDisplayText(QLocale(), 2); };
        QVERIFY2(messages->confirmations[0].contains(QStringLiteral("Pedidos: 3, valor restante total: ") + reais("75.40")),
                 qPrintable(messages->confirmations[0]));
        QVERIFY2(messages->confirmations[1].startsWith(QStringLiteral("Os pedidos mudaram depois da sua confirmação")),
                 qPrintable(messages->confirmations[1]));
        QVERIFY2(messages->confirmations[1].contains(QStringLiteral("Pedidos: 4, valor restante total: ") + reais("190.40")),
                 qPrintable(messages->confirmations[1]));
        QCOMPARE(feita->quitacao.pedidos, 4);
        QCOMPARE(feita->quitacao.total.toSqlText(), QStringLiteral("190.40"));
        QCOMPARE(suite->count(QStringLiteral("QUITACOES")), 1);
        // Four movements from the second run only, one per order, none from the first.
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), 4);
    }

    // Quitar dates again the orders of the period paid before: the question and the success line
    // say which and how much, apart from what is received now, and whether cash was posted.
    void ordersPaidBeforeAreToldApart()
    {
        // Every amount labelled and in reais, numbers as the workstation writes them.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Restores the C locale when the test returns, including on an early return from a failed
        // check.
        const auto locale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        // No arguments, so no cash register: no movement is posted.
        start({});
        // Without a convênio in the arguments, Beta & Cia is chosen in the register.
        QVERIFY(program->dm->Convenios.locate(QStringLiteral("Beta & Cia")));
        settle(QStringLiteral("CONVENIO"));
        QCOMPARE(messages->confirmations.size(), 1);
        const QString pergunta = messages->confirmations[0];
        // 3 orders totalling 75,40, of which order 3 (9,90) was already paid, leaving 75,40 − 9,90
        // = 65,50 to receive now.
        QVERIFY2(pergunta.contains(QStringLiteral("Pedidos: 3, valor restante total: R$ 75,40\n"
                                                  "Dos quais já pagos antes, que só recebem a nova data de pagamento: 1, "
                                                  "valor restante de R$ 9,90\nA receber agora: R$ 65,50")),
                 qPrintable(pergunta));
        QVERIFY2(messages->messages.last().contains(QStringLiteral(
                     "3 pedidos quitados, valor restante de R$ 75,40 (dos quais 1 já estava pago e só recebeu a nova "
                     "data: R$ 9,90; recebido agora: R$ 65,50), nenhum movimento de caixa lançado")),
                 qPrintable(messages->messages.last()));
        // The record tells the same.
        const Registro::Quitacao q = Registro::le(program->dm->SQLConnection1, lastSettlement());
        // The record keeps the count and sum of the already-paid orders too.
        QCOMPARE(q.jaPagos, 1);
        QCOMPARE(q.totalJaPagos.toSqlText(), QStringLiteral("9.90"));
    }

    // A settlement of nothing is refused before the question.
    void settlementOfNothingIsRefusedBeforeTheQuestion()
    {
        start(cashRegister);
        form().BotQuitaConvenio->click();
        // No order was seeded in January, so the period is empty.
        confirmPeriod(QStringLiteral("01/01/26"), QStringLiteral("31/01/26"), QStringLiteral("05/12/26"));
        // Refused before any question is asked.
        QCOMPARE(messages->confirmations.size(), 0);
        QCOMPARE(messages->messages.last(), QStringLiteral("Nenhum pedido no período."));
        QCOMPARE(suite->count(QStringLiteral("QUITACOES")), 0);
    }

    // A settlement that posted cash is reversed at the cash register, whose session receives the
    // counter-movements; elsewhere the reversal is refused and changes nothing.
    void reversalOfPostedCashOnlyAtTheCashRegister()
    {
        start(cashRegister);
        settle(QStringLiteral("CONVENIO"));
        const int codigo = lastSettlement();
        const QString settled = tables();
        // A copy of this run's context with no caixa and no sessão, acting as a counter away from
        // the cash register.
        ContextoQuitacao balcao = contexto();
        balcao.caixaAtual.clear();
        balcao.sessaoCaixa.clear();
        // Checks the exception type; the block below calls it again to check its message.
        QVERIFY_THROWS_EXCEPTION(Estorno::Recusado, Estorno::estorna(*program->dm, codigo, balcao, QStringLiteral("x")));
        try {
            Estorno::estorna(*program->dm, codigo, balcao, QStringLiteral("x"));
        } catch (const Estorno::Recusado &r) {
            // The 3 is the number of movements Quitar posted at this cash register.
            QCOMPARE(r.mensagem(), Estorno::mensagemSoNoCaixa(3));
        }
        // The refusal changes no row.
        QCOMPARE(tables(), settled);
        QVERIFY(!Registro::le(program->dm->SQLConnection1, codigo).estornada());
    }

    // The reversal's question says what happens to these orders and movements, and where the cash goes.
    void reversalQuestionSaysWhatHappens_data()
    {
        // A record built in memory with 3 orders; the rows vary how many were already paid, how
        // many movements were posted, and whether the context is at the cash register.
        QTest::addColumn<int>("jaPagos");
        QTest::addColumn<int>("movimentos");
        QTest::addColumn<bool>("noCaixa");
        QTest::addColumn<QString>("says");
        QTest::newRow("open again, cash to this session") << 0 << 3 << true
            << "Os pedidos voltam a ficar em aberto.\nOs 3 movimentos de caixa que ela lançou recebem um contramovimento de "
               "saída no caixa 4, sessão S7.";
        QTest::newRow("back to their payment, no cash") << 3 << 0 << false
            << "Os pedidos, já pagos antes dela, voltam à data de pagamento que tinham.\nEla não lançou movimentos de caixa.";
        // 3 orders with 1 already paid leave 2 to open again. Its one movement cannot be countered
        // away from the cash register.
        QTest::newRow("some of each, cash elsewhere") << 1 << 1 << false
            << "2 pedidos voltam a ficar em aberto; 1, já pago antes dela, volta à data de pagamento que tinha.\nEsta "
               "quitação lançou 1 movimento de caixa: o estorno deve ser feito no Caixa, cuja sessão recebe os "
               "contramovimentos.";
    }

    void reversalQuestionSaysWhatHappens()
    {
        QFETCH(int, jaPagos);
        QFETCH(int, movimentos);
        QFETCH(bool, noCaixa);
        QFETCH(QString, says);
        Registro::Quitacao q;
        q.codigo = 5;
        q.convenio = QStringLiteral("Beta & Cia");
        q.pedidos = 3;
        q.jaPagos = jaPagos;
        q.movimentos = movimentos;
        ContextoQuitacao c;
        if (noCaixa) {
            c.caixaAtual = QStringLiteral("4");
            c.sessaoCaixa = QStringLiteral("S7");
        }
        // Only the ending is compared, the part that depends on these counts.
        const QString text = EstornoDialog::pergunta(q, c);
        QVERIFY2(text.endsWith(says), qPrintable(text));
        EstornoDialog d(q, c);
        // The reason box is enabled when there is no movement to counter, or the context is at the
        // cash register. So it is off only in the third row.
        QCOMPARE(d.EditMotivo->isEnabled(), movimentos == 0 || noCaixa);
    }

    // A reversal the database refuses part-way leaves nothing of it, and says so.
    void failedReversalSaysNothingWasReversed()
    {
        start(cashRegister);
        settle(QStringLiteral("CONVENIO"));
        const int codigo = lastSettlement();
        const QString settled = tables();
        const int movements = suite->count(QStringLiteral("MOVCAIXA"));
        // A Firebird exception and trigger that refuse any insert of an 'Estorno' movement, so the
        // reversal fails while posting its counter-movements.
        suite->exec(QStringLiteral("create exception SEM_ESTORNO 'o caixa está fechado'"));
        suite->exec(QStringLiteral("create trigger T_SEM_ESTORNO for MOVCAIXA before insert as begin if (new.SINALQUITACAO = "
                                   "'Estorno') then exception SEM_ESTORNO; end"));
        // Goes through the list, so the message shown to the user is what gets checked.
        reverseFromTheList(codigo, QStringLiteral("teste"));
        // The database's message is passed on to the user.
        QVERIFY2(messages->messages.last().contains(QStringLiteral("o caixa está fechado")), qPrintable(messages->messages.last()));
        QVERIFY2(messages->messages.last().endsWith(QStringLiteral("Nada foi estornado: o estorno foi desfeito por inteiro.")),
                 qPrintable(messages->messages.last()));
        // Everything the reversal did before the failure was undone: the tables, the movements and
        // the record's reversal state are as settled.
        QCOMPARE(tables(), settled);
        QCOMPARE(suite->count(QStringLiteral("MOVCAIXA")), movements);
        QVERIFY(!Registro::le(program->dm->SQLConnection1, codigo).estornada());
    }

    // Only a supervisor, with their password, authorises a reversal; the record keeps who asked and
    // who authorised.
    void reversalIsAuthorisedBySupervisorsOnly_data()
    {
        // The "admin" row shows the supervisor is matched in any case and returned as "ADMIN".
        QTest::addColumn<QString>("supervisor");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("supervisor") << "admin" << "123" << "";
        QTest::newRow("wrong password") << "ADMIN" << "124" << "Senha incorreta. Tente novamente.";
        QTest::newRow("not a supervisor") << "MARIA" << "ABC"
                                          << "MARIA não é supervisor das quitações: o estorno precisa da senha de um "
                                             "supervisor (ADMIN).";
    }

    void reversalIsAuthorisedBySupervisorsOnly()
    {
        QFETCH(QString, supervisor);
        QFETCH(QString, senha);
        QFETCH(QString, refusal);
        start(cashRegister);
        settle(QStringLiteral("CONVENIO"));
        const int codigo = lastSettlement();
        ContextoQuitacao maria = contexto();
        // MARIA is the one asking; whether she may authorise is decided by the supervisor named in
        // the dialog.
        maria.usuario = QStringLiteral("MARIA");
        const Registro::Quitacao q = Registro::le(program->dm->SQLConnection1, codigo);
        EstornoDialog d(q, maria);
        // Passwords are checked against the program's database through Autorizacao.
        d.confere = [&](const QString &s, const QString &p) { return Autorizacao::confere(program->dm->SQLConnection1, s, p); };
        QCOMPARE(d.EditSupervisor->text(), QStringLiteral("MARIA"));   // who asks, to start with
        d.EditSupervisor->setText(supervisor);
        QTest::keyClicks(d.EditMotivo, QStringLiteral("valor errado"));
        QTest::keyClicks(d.EditSenha, senha);
        // Number of messages before the click, so a refusal must add exactly one.
        const int shown = int(messages->messages.size());
        d.BotEstornar->click();
        if (refusal.isEmpty()) {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.supervisor(), QStringLiteral("ADMIN"));
            // Reverses as MARIA with ADMIN as the authorising supervisor; the record keeps both.
            Estorno::estorna(*program->dm, codigo, maria, d.motivo(), {}, d.supervisor());
            const Registro::Quitacao estornada = Registro::le(program->dm->SQLConnection1, codigo);
            QCOMPARE(estornada.estornoUsuario, QStringLiteral("MARIA"));
            QCOMPARE(estornada.estornoAutorizado, QStringLiteral("ADMIN"));
            QVERIFY2(estornada.situacao().endsWith(QStringLiteral(" por MARIA, autorizada por ADMIN")), qPrintable(estornada.situacao()));
        } else {
            QCOMPARE(messages->messages.size(), shown + 1);
            QCOMPARE(messages->messages.last(), refusal);
            QVERIFY(d.result() != int(QDialog::Accepted));
            // A refused password is cleared from the box.
            QVERIFY(d.EditSenha->text().isEmpty());
        }
    }

    // Each receipt proposes a file of its own; the issuer is found also when the run knew no
    // workstation (a stored logon), by the user who settled.
    void receiptNamesItsFileAndFindsTheIssuer()
    {
        start({});
        MotorQuitacao::Resultado feita;
        feita.quitacao.codigo = 12;
        feita.quitacao.convenio = QStringLiteral("Beta & Cia / Filial: Sul");
        feita.quitacao.usuario = QStringLiteral("ADMIN");
        // With a record code, the name carries the code, and the convênio's " / " and ": " become
        // single hyphens: "Beta & Cia / Filial: Sul" gives "Beta-&-Cia-Filial-Sul".
        QCOMPARE(Comprovante::nomeDoArquivo(feita.quitacao), QStringLiteral("comprovante-12-Beta-&-Cia-Filial-Sul"));
        // With code 0 there is no record, so the header data comes from the settlement result
        // itself.
        feita.codigo = 0;   // no record: the header comes from what the settlement knows
        feita.quitacao.codigo = 0;
        feita.quitacao.dataHora = QDateTime(QDate(2026, 12, 5), QTime(14, 7, 9));
        // Without a code, the settlement's time fills the name as yyyyMMdd-HHmmss: 5 Dec 2026
        // 14:07:09 gives 20261205-140709.
        QCOMPARE(Comprovante::nomeDoArquivo(feita.quitacao),
                 QStringLiteral("comprovante-20261205-140709-Beta-&-Cia-Filial-Sul"));
        // start({}) gave no station, so the issuer's name and CNPJ are found through ADMIN, the
        // user who settled.
        const RowSet cabecalho = Comprovante::modulo(program->dm->SQLConnection1, feita)->rowsOf(QStringLiteral("rdsQuitacao"));
        QCOMPARE(cabecalho.value(0, QStringLiteral("FARMACIA")).toString(), QStringLiteral("Farmácia Modelo"));
        QCOMPARE(cabecalho.value(0, QStringLiteral("IDENTIFICACAO")).toString(), QStringLiteral("CNPJ 12.345.678/0001-90"));
        // The preview's Save proposes that name, in the user's documents folder, and says where it saved.
        QCOMPARE(cabecalho.value(0, QStringLiteral("ARQUIVO")).toString(), QStringLiteral("comprovante-20261205-140709-Beta-&-Cia-Filial-Sul"));
    }

    // With the module's billing settings holding a PIX receiver, the printed receipt carries the PIX
    // charge of its total and is dated in the settings' city; a reversed one charges nothing.
    void printedReceiptCarriesPixAndPlace()
    {
        start(cashRegister);
        settle(QStringLiteral("CONVENIO"));
        ConfiguracoesFaturamento c;
        c.pix = {QStringLiteral("12345678000190"), QStringLiteral("Farmacia Modelo"), QStringLiteral("Florianopolis")};
        // Saves billing settings whose PIX receiver has a city, which the receipt then prints
        // before the date.
        ConfiguracoesDados::grava(suite->central(), c, QStringLiteral("ADMIN"));
        const QString hoje =
            QLocale(QLocale::Portuguese, QLocale::Brazil).toString(QDate::currentDate(), QStringLiteral("d 'de' MMMM 'de' yyyy"));

        QString previewed;
        onceShown<ReportPreviewDialog>([&](ReportPreviewDialog *preview) {
            previewed = preview->windowTitle();
            preview->close();
        });
        // mostra() opens the preview, which the handler above closes.
        Comprovante::mostra(program->dm->SQLConnection1, lastSettlement());
        QCOMPARE(previewed, QStringLiteral("Report Preview"));
        const ReportDocument doc = Comprovante::gera(program->dm->SQLConnection1, lastSettlement());
        const QString text = doc.plainText();
        QVERIFY2(text.contains(QStringLiteral("Florianopolis, ") + hoje), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Pague com PIX: R$ 75,40")), qPrintable(text));
        // The last page carries one image with the PIX charge.
        QCOMPARE(doc.pages.last().images.size(), 1);
        // The payload is the line that follows "PIX copia e cola:".
        const QString payload = text.section(QStringLiteral("PIX copia e cola:\n"), 1).section(QLatin1Char('\n'), 0, 0);
        // The payload is checked for its fixed start and for the receipt's total.
        QVERIFY2(payload.startsWith(QStringLiteral("000201")) && payload.contains(QStringLiteral("540575.40")), qPrintable(payload));

        Estorno::estorna(*program->dm, lastSettlement(), contexto(), QStringLiteral("engano"));
        const ReportDocument estornado = Comprovante::gera(program->dm->SQLConnection1, lastSettlement());
        QVERIFY(!estornado.plainText().contains(QStringLiteral("PIX")));
        // After reversal the receipt offers no charge: no PIX text and no image.
        QVERIFY(estornado.pages.last().images.isEmpty());
    }

    // A settlement or a reversal that finds the convênio claimed by another workstation says so
    // before it waits, then does its work once that one ended; one that finds it free says nothing.
    void waitingForTheConvenioIsSaid()
    {
        start(cashRegister);
        settle(QStringLiteral("PEDIDO"));
        // The second connection opens the same database file.
        const QString database = suite->central().database();
        // Another workstation holds the claim of "Beta & Cia" for a while, then commits.
        const auto outraEstacao = [&](std::atomic<bool> &segura) {
            // The thread takes a copy of the database name and the context. segura is shared by
            // reference, so every thread is joined before it goes out of scope. It claims Beta &
            // Cia inside an open transaction, flags that, holds the claim for 1.5 s, then commits.
            return std::thread([&segura, database, c = contexto()] {
                Connection outra(QStringLiteral("outra"));
                outra.setDatabase(database);
                outra.begin();
                Registro::reivindica(outra, QStringLiteral("Beta & Cia"), c);
                segura = true;
                QThread::msleep(1500);
                outra.commit();
                outra.close();
            });
        };

        // The settlement engine, told through its context.
        int avisos = 0;
        ContextoQuitacao c = contexto();
        // Counts each time the engine reports that it is waiting for the convênio.
        c.aguardandoConvenio = [&avisos] { ++avisos; };
        // Nobody holds the claim, so the engine does not warn.
        QuitacaoConvenio::QuitaConvenio(*program->dm, c, QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2026, 12, 5));
        QCOMPARE(avisos, 0);
        std::atomic<bool> segura = false;
        std::thread t = outraEstacao(segura);
        // Only once the other station holds the claim does the settlement run, so it must wait.
        QTRY_VERIFY(segura.load());
        // Blocks until the other transaction commits after 1.5 s.
        QuitacaoConvenio::QuitaConvenio(*program->dm, c, QDate(2026, 11, 1), QDate(2026, 11, 30), QDate(2026, 12, 5));
        t.join();
        // One wait gives one warning.
        QCOMPARE(avisos, 1);

        // The reversal from the list of settlements: its window says what it waits for.
        QuitacoesWindow w(program->sessao, QStringLiteral("Beta & Cia"));
        w.show();
        // Reset before the second claim, so the wait below sees the new one.
        segura = false;
        t = outraEstacao(segura);
        QTRY_VERIFY(segura.load());
        onceShown<EstornoDialog>([&](EstornoDialog *d) {
            QTest::keyClicks(d->EditMotivo, QStringLiteral("engano"));
            QTest::keyClicks(d->EditSenha, QStringLiteral("123"));
            QTest::keyClick(d->EditMotivo, Qt::Key_Return);
        });
        w.Lista->setCurrentCell(0, 0);
        const int codigo = w.atual()->codigo;
        // Blocks while the claim is held; the window shows its waiting label meanwhile.
        w.BotEstornar->click();
        t.join();
        // The label keeps its waiting text after hiding, which shows it was set during the wait.
        QCOMPARE(w.LabelAguarde->text(), WaitPanel::TextoAguardandoConvenio);
        QVERIFY(w.LabelAguarde->isHidden());   // it went once the reversal ended
        QVERIFY(Registro::le(program->dm->SQLConnection1, codigo).estornada());
        // No busy cursor is left once the reversal ends.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The list of settlements: one convênio's or all, between two days, a text looked for, and its
    // totals; caixa and sessão only where cash was posted; the reversal's details in columns.
    void listOfSettlementsFiltersAndTotals()
    {
        start(cashRegister);
        settle(QStringLiteral("CONVENIO"));   // Beta & Cia, with cash
        // A context for Alfa Ltda with no cash register, so its settlement posts no movement.
        ContextoQuitacao semCaixa = contexto(QStringLiteral("Alfa Ltda"));
        semCaixa.convenioAtual = QStringLiteral("Alfa Ltda");
        semCaixa.caixaAtual.clear();
        semCaixa.sessaoCaixa.clear();
        // Settles order 5, Alfa's only November order, 8.00, and keeps its code to reverse it.
        const int alfa = QuitacaoConvenio::QuitaConvenio(*program->dm, semCaixa, QDate(2026, 11, 1), QDate(2026, 11, 30),
                                                         QDate(2026, 12, 5)).codigo;
        Estorno::estorna(*program->dm, alfa, semCaixa, QStringLiteral("engano"), {}, QStringLiteral("ADMIN"));

        QuitacoesWindow w(program->sessao, QStringLiteral("Beta & Cia"));
        // Only Beta & Cia's settlement shows until every convênio is chosen.
        QCOMPARE(w.Lista->rowCount(), 1);
        QVERIFY(!w.Lista->item(0, 7)->text().isEmpty());   // posted to the cash register
        w.CheckTodos->setChecked(true);
        // With CheckTodos, the newest, Alfa's reversed one, comes first.
        QCOMPARE(w.Lista->rowCount(), 2);
        QCOMPARE(w.Lista->item(0, 10)->text(), QStringLiteral("Alfa Ltda"));
        QCOMPARE(w.Lista->item(0, 7)->text(), QString());   // nothing posted
        // Column 12 holds who reversed and column 14 the reason; the reason is also in the
        // situation's tooltip.
        QCOMPARE(w.Lista->item(0, 12)->text(), QStringLiteral("ADMIN"));
        QCOMPARE(w.Lista->item(0, 14)->text(), QStringLiteral("engano"));
        QVERIFY(w.Lista->item(0, 9)->toolTip().contains(QStringLiteral("Motivo: engano")));
        const QLocale l;
        // Totals split active from reversed: Beta's 75,40 is active and Alfa's 8,00 reversed.
        QCOMPARE(w.LabelTotais->text(), QStringLiteral("1 ativas, R$ %1; 1 estornadas, R$ %2")
                                            .arg(Decimal(7540, 2).toDisplayText(l, 2), Decimal(800, 2).toDisplayText(l, 2)));
        w.EditBusca->setText(QStringLiteral("alfa"));
        // The search "alfa" matches "Alfa Ltda" regardless of case and hides Beta's row.
        QVERIFY(w.Lista->isRowHidden(1) && !w.Lista->isRowHidden(0));
        // Imprimir prints the rows shown, with what chose them.
        ReportDocument impresso;
        // The preview runner captures the document instead of showing it.
        w.RM().setPreviewRunner([&](ReportModule &, const ReportDocument &doc) { impresso = doc; });
        w.BotImprimir->click();
        const QString texto = impresso.plainText();
        // The printout names the filter it was made with: all convênios, containing "alfa".
        QVERIFY2(texto.startsWith(QStringLiteral("Farmácia Modelo\nCNPJ 12.345.678/0001-90\nQuitações de convênios\n"
                                                 "Todos os convênios - contendo \"alfa\"")),
                 qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("\tAlfa Ltda\t")));
        QVERIFY(!texto.contains(QStringLiteral("Beta & Cia")));
        // Only shown rows are printed and totalled: Alfa's reversed 8,00, and 0,00 active.
        QVERIFY2(texto.contains(QStringLiteral("1 quitação: 0 ativas, 1 estornada (R$ 8,00)\tTotal das ativas:\tR$ 0,00")),
                 qPrintable(texto));
        w.EditBusca->clear();
        // Both settlements were made today, so a start date of tomorrow hides them all.
        w.EditDe->setDate(QDate::currentDate().addDays(1));   // none made from tomorrow on
        QCOMPARE(w.Lista->rowCount(), 0);
        // SemLimite removes the start date; up to today, both show again.
        w.EditDe->setDate(QuitacoesWindow::SemLimite);
        w.EditAte->setDate(QDate::currentDate());
        QCOMPARE(w.Lista->rowCount(), 2);
    }

    // What stops a settlement is said before the user confirms it.
    void unwritableTraceFileIsReportedBeforeTheConfirmation()
    {
        start(cashRegister);
        // A folder takes the trace file's name, so the file cannot be written.
        QDir(suite->root()).mkdir(QStringLiteral("QUITACONV.TXT"));   // a folder where the file goes
        const QString before = tables();
        settle(QStringLiteral("CONVENIO"));
        // Refused before the question, naming the file, with nothing changed.
        QCOMPARE(messages->confirmations.size(), 0);
        QVERIFY2(messages->messages.last().contains(QStringLiteral("QUITACONV.TXT")), qPrintable(messages->messages.join('\n')));
        QCOMPARE(tables(), before);
    }
};

// Creates the application object and runs every private slot of TstRecords in declaration order.
QTEST_MAIN(TstRecords)
#include "tst_records.moc"
