// The period dialog of Totalizar, Quitar and Extrato, the closing list and its printing, driven
// offscreen through the real program on a fresh suite: key presses and clicks, then the interface
// database read back.
#include "app/FormConvenios.h"
#include "session/Sessao.h"
#include "app/ProgramEntry.h"
#include "closing/ClosingPanel.h"
#include "closing/GraficoMeses.h"
#include "closing/LeituraDosMeses.h"
#include "closing/MesesGuardados.h"
#include "closing/WrappingHeader.h"
#include "extrato/ExtratoWindow.h"
#include "closing/PeriodDialog.h"
#include "controls/DBGrid.h"
#include "controls/DBMaskEdit.h"
#include "controls/DataControls.h"
#include "data/CentralData.h"
#include "data/InterfaceData.h"
#include "data/StatementLog.h"
#include "platform/Messages.h"
#include "reports/ReportModule.h"
#include "tests/RtfReader.h"
#include "tests/support/TestSuite.h"
#include "tests/support/Widgets.h"
#include "tools/setup/ReportFiles.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QStandardPaths>
#include <QHeaderView>
#include <QScrollBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>


// Drives the convênio register's period dialog, the closing list it opens and the printing of that
// list the way a user would, with key presses and mouse clicks on the real program, and checks the
// results by reading PERIODO, PEDIDOS and CONVENIO back from the databases. Each test calls
// start(), which builds a fresh suite, seeds the register, writes the ADMIN logon and creates the
// program, so no state passes from one test to the next. init() installs the message recorder and
// the Brazilian locale before start() runs, and cleanup() tears down the program, the recorder and
// the suite in that order. The helpers command(), type(), storePeriod() and pedido() stand for
// clicks, typing and another workstation's writes. periodRows(), the recorded messages and
// StatementLog are what the assertions read.
class TstPeriod : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSuite> suite;
    // Collects every message box the program raises. It is created in init(), before start(), so
    // start() can already require it to be empty once the program has opened.
    std::unique_ptr<Messages::Recorder> messages;
    // Reset first in cleanup(), while the recorder and the suite it works against still exist.
    std::unique_ptr<Program> program;

    FormConvenios &form() { return *program->form; }
    // The dialog is a child of the register panel, not a window of its own; openingCommands checks
    // that its parent is PainelConvenios.
    PeriodDialog &dialog() { return *program->form->PainelPeriodo3; }
    ClosingPanel &closing() { return *program->form->Painel_Total_Debito; }

    // By default the register opens on Beta & Cia with default suite options. The cash-register
    // rows pass a longer argument list and a quitarSoNoCaixa setting.
    void start(const QStringList &args = {QStringLiteral("Beta & Cia")}, const TestSuite::Options &options = {})
    {
        // The suite is built and seeded before the program exists, so the program starts against
        // the seeded register and the ADMIN logon.
        suite = std::make_unique<TestSuite>(options);
        suite->seedRegister();
        suite->writeLogon(QStringLiteral("ADMIN"));
        program = std::make_unique<Program>();
        QVERIFY(program->create(args));
        program->show();
        // The form must be the active window, so that focus checks such as DBEdit16->hasFocus()
        // and the key clicks work offscreen.
        QApplication::setActiveWindow(&form());
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        QVERIFY(form().PainelConvenios->isVisible());
        // A message raised at start-up fails here, so the later checks on messages only count what
        // the test itself caused.
        QVERIFY(messages->messages.isEmpty());
        // The settlement and the extrato that modes 2 and 3 hand over to have tests of their own;
        // here the hand-over is observed through the dialog's hooks.
        dialog().onQuitar = nullptr;
        // paymentDate sets onQuitar again after start() to count hand-overs, and every other test
        // leaves both hooks empty.
        dialog().onExtrato = nullptr;
    }

    // The five register commands.
    bool commandsEnabled()
    {
        // all stays true only while every button is enabled, and none only while every button is
        // disabled. With five buttons both cannot be true, so all == none means a mix.
        bool all = true, none = true;
        for (QPushButton *b : {form().BotSairConv, form().BitBtn2, form().BotQuitaConvenio, form().BotTotalizaDeb,
                               form().BotPesqConvenio}) {
            all = all && b->isEnabled();
            none = none && !b->isEnabled();
        }
        // A mix is only warned about. It still returns false, because all is false in that case.
        if (all == none)
            qWarning("the register commands are partly enabled");
        return all;
    }

    void command(const QString &name)
    {
        // Maps a name to one of five buttons. Totalizar, Quitar and Extrato are the register's
        // buttons, and the act_ names are the other pair. Any unmatched name, act_Extrato in
        // practice, falls through to btnExtrato. The casts give the conditional operator one
        // common pointer type across the different button classes.
        QAbstractButton *b = name == QLatin1String("Totalizar")  ? static_cast<QAbstractButton *>(form().BotTotalizaDeb)
                             : name == QLatin1String("Quitar")   ? form().BotQuitaConvenio
                             : name == QLatin1String("act_Quitar") ? static_cast<QAbstractButton *>(form().btnQuitar)
                             : name == QLatin1String("Extrato")  ? form().BitBtn2
                                                                  : static_cast<QAbstractButton *>(form().btnExtrato);
        // A real mouse click, so the button's enabled state and its clicked handling are exercised
        // as a user would meet them.
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Types into a masked box over what it holds: "010326" becomes "01/03/26".
    void type(QLineEdit *edit, const QString &digits)
    {
        // Focus first, so the shortcut and the keys reach this box and not the one that held the
        // focus before.
        edit->setFocus();
        // Ctrl+A followed by Delete clears whatever the box held, so the new digits never mix with
        // an earlier date. Called with an empty string, type() only clears the box.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        // home(false) puts the cursor at the start without selecting, so the mask's fixed slashes
        // are filled from the left: the keys 3,1,0,3,2,6 land as 31/03/26.
        edit->home(false);
        QTest::keyClicks(edit, digits);
    }

    QList<QVector<QVariant>> periodRows()
    {
        // Reads PERIODO straight from the interface database rather than through the program's
        // cached table, so it sees only what was really written. The column order gives indexes 0
        // to 5: DATAINICIAL, DATAFINAL, HORAINICIAL, CHAVE, NPEDIDO, VALORTOTAL.
        return suite->iface()
            .query(QStringLiteral("select DATAINICIAL, DATAFINAL, HORAINICIAL, CHAVE, NPEDIDO, VALORTOTAL from PERIODO"))
            .rows;
    }

    void pedido(int n, const QString &convenio, const QDate &date, const QVariant &restante, const QVariant &pago = {},
                const QString &tipo = QStringLiteral("Pedido"))
    {
        // Inserts an order on the central database as another workstation would. With the default
        // empty pago, DATAPAGAMENTO is null and the order counts as open. The default type is
        // Pedido, because the tests below show Orcam orders left out of the figures.
        suite->central().execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO, "
                                                "VALORRESTANTE, DATAPAGAMENTO) values ('01', ?, ?, ?, ?, ?, ?)"),
                                 {n, convenio, date, tipo, restante, pago});
    }

    // The closing list of the stored period, opened through Totalizar and its OK.
    void openClosing(const QDate &reference = {})
    {
        // Sets the day that ages and months are counted to before the list opens. OK is pressed
        // with whatever dates the dialog shows, so the caller must store a period first.
        closing().setReferencia(reference);
        command(QStringLiteral("Totalizar"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        QVERIFY(closing().isVisible());
    }

    QStringList shownTitles()
    {
        // Lists the titles in on-screen order. It walks visual positions and maps each one to its
        // logical column, then skips hidden columns.
        DBGrid *grid = closing().DBGrid1;
        QStringList titles;
        for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        return titles;
    }

    void storePeriod(const QDate &di, const QDate &df)
    {
        // Writes a whole PERIODO row with fixed HORAINICIAL, CHAVE, NPEDIDO and VALORTOTAL values.
        // Tests use them to check that editing the dates keeps these columns, and CHAVE 'X' tells
        // a stored row apart from one the dialog appended. The callers expect PERIODO to be empty
        // before this runs.
        suite->iface().execute(QStringLiteral("insert into PERIODO (DATAINICIAL, DATAFINAL, HORAINICIAL, CHAVE, NPEDIDO, "
                                              "VALORTOTAL) values (?, ?, '08:30:00', 'X', 42, 1.5)"),
                               {di, df});
    }

private slots:
    void init()
    {
        // The recorder must exist before start(). The pt_BR default locale makes dates read
        // dd/MM/yy and amounts read 1.234,50, which is what the comparisons expect.
        messages = std::make_unique<Messages::Recorder>();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void cleanup()
    {
        // The program goes before the recorder and the suite it depends on.
        program.reset();
        messages.reset();
        suite.reset();
        // Restores the C locale, so the next test's init() starts from a known default.
        QLocale::setDefault(QLocale::c());
    }

    void firstUseAppendsTheRecordAndTheNextOpeningEditsIt()
    {
        start();
        QVERIFY(periodRows().isEmpty());
        command(QStringLiteral("Totalizar"));
        QVERIFY(dialog().isVisible());
        QVERIFY(!commandsEnabled());
        QVERIFY(dialog().DBEdit16->hasFocus());
        // With no stored row, the cached table opens in Insert. Once a row exists, the next
        // opening puts it in Edit.
        QCOMPARE(program->dm2->Periodo.state(), CachedTable::State::Insert);

        // All by keyboard: Enter moves from date to date and presses OK.
        type(dialog().DBEdit16, QStringLiteral("010326"));
        // Return in a date box moves the focus on and does not post the dialog.
        QTest::keyClick(dialog().DBEdit16, Qt::Key_Return);
        QVERIFY(dialog().DBEdit84->hasFocus());
        type(dialog().DBEdit84, QStringLiteral("310326"));
        QTest::keyClick(dialog().DBEdit84, Qt::Key_Return);
        QVERIFY(dialog().BotTotaliza3->hasFocus());
        // Return on the focused OK button presses it, which posts the period and closes the
        // dialog.
        QTest::keyClick(dialog().BotTotaliza3, Qt::Key_Return);
        QVERIFY(!dialog().isVisible());
        QVERIFY(messages->messages.isEmpty());

        auto rows = periodRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toDate(), QDate(2026, 3, 1));
        QCOMPARE(rows[0][1].toDate(), QDate(2026, 3, 31));
        // The SQL texts are month/day/year, so 1 March 2026 becomes 03/01/26, while the box shows
        // 01/03/26.
        QCOMPARE(dialog().escolha().periodo.inicioSql(), QStringLiteral("03/01/26"));
        QCOMPARE(dialog().escolha().periodo.fimSql(), QStringLiteral("03/31/26"));

        // Another program fills the carried columns; the next opening edits the same record.
        QTest::mouseClick(closing().BitBtn3, Qt::LeftButton);
        QVERIFY(commandsEnabled());
        // Fills the columns the dialog never edits, so the WHERE clause of the coming update has
        // to match their current values.
        suite->iface().execute(
            QStringLiteral("update PERIODO set HORAINICIAL = '08:30:00', CHAVE = 'X', NPEDIDO = 42, VALORTOTAL = 1.5"));
        // Here the act_Extrato command reopens the same stored record, this time in Edit.
        command(QStringLiteral("act_Extrato"));
        QCOMPARE(program->dm2->Periodo.state(), CachedTable::State::Edit);
        QCOMPARE(dialog().DBEdit16->text(), QStringLiteral("01/03/26"));
        QCOMPARE(dialog().DBEdit84->text(), QStringLiteral("31/03/26"));
        type(dialog().DBEdit84, QStringLiteral("150426"));
        // Cleared just before OK, so the log holds only the statements the post itself sends.
        StatementLog::clear();
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        QVERIFY(!dialog().isVisible());
        // Only the changed date is written, to the row whose every column is as it was read; then
        // the record is read again.
        const QString select = QStringLiteral("select DATAINICIAL, DATAFINAL, HORAINICIAL, HORAFINAL, CHAVE, ESTACAO, "
                                              "NPEDIDO, NFORMULA, VALORTOTAL, VALORTOTAL2 from PERIODO");
        QStringList sent;
        // Keeps only the statements sent on the connection of dm2's SQLConnection1.
        for (const StatementLog::Entry &e : StatementLog::entries())
            if (e.connection == program->dm2->SQLConnection1.name())
                sent << e.sql;
        // From the first UPDATE on, the log must hold exactly that update and then the reread. The
        // UPDATE sets only DATAFINAL and names every column of the row as it was read, with IS
        // NULL for the null ones, so a row that was changed meanwhile matches nothing.
        QCOMPARE(sent.mid(sent.indexOf(QRegularExpression(QStringLiteral("^UPDATE.*")))),
                 (QStringList{QStringLiteral("UPDATE PERIODO SET DATAFINAL = ? WHERE DATAINICIAL = ? AND DATAFINAL = ? "
                                             "AND HORAINICIAL = ? AND HORAFINAL IS NULL AND CHAVE = ? AND ESTACAO IS NULL "
                                             "AND NPEDIDO = ? AND NFORMULA IS NULL AND VALORTOTAL = ? AND VALORTOTAL2 IS NULL"),
                              select}));
        QVERIFY(commandsEnabled());
        // The table is closed again after the post.
        QVERIFY(!program->dm2->Periodo.isOpen());

        rows = periodRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toDate(), QDate(2026, 3, 1));
        QCOMPARE(rows[0][1].toDate(), QDate(2026, 4, 15));
        QCOMPARE(rows[0][2].toTime(), QTime(8, 30));
        QCOMPARE(rows[0][3].toString(), QStringLiteral("X"));
        QCOMPARE(rows[0][4].toInt(), 42);
        // VALORTOTAL 1.5 comes back through the update intact, shown to eight decimal places.
        QCOMPARE(rows[0][5].value<Decimal>().toSqlText(8), QStringLiteral("1.50000000"));
        // The convênio the program started on travels in escolha together with the period.
        QCOMPARE(dialog().escolha().convenio, QStringLiteral("Beta & Cia"));

        // Confirmed unchanged, the record is neither written nor read again: the command goes on
        // with the period the dialog showed.
        command(QStringLiteral("act_Extrato"));
        StatementLog::clear();
        // OK is pressed without any change this time.
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        QVERIFY(!dialog().isVisible());
        for (const StatementLog::Entry &e : StatementLog::entries())
            QVERIFY2(!e.sql.contains(QStringLiteral("PERIODO")), qPrintable(e.sql));
        // escolha still carries 15 April as 04/15/26, the end date from the previous post.
        QCOMPARE(dialog().escolha().periodo.fimSql(), QStringLiteral("04/15/26"));
        QCOMPARE(periodRows().size(), 1);
    }

    void cancelarKeepsTheStoredPeriod()
    {
        start();
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        command(QStringLiteral("Totalizar"));
        type(dialog().DBEdit16, QStringLiteral("010126"));
        QTest::keyClick(dialog().DBEdit16, Qt::Key_Tab);   // the first date is in the record now
        type(dialog().DBEdit84, QStringLiteral("310126"));
        // Cancelar is pressed with the initial date already moved into the record by Tab and a
        // final date typed.
        QTest::mouseClick(dialog().BotCancTotConv, Qt::LeftButton);
        QVERIFY(!dialog().isVisible());
        QVERIFY(commandsEnabled());
        // Cancel closes the table, so the next opening reads the row again.
        QVERIFY(!program->dm2->Periodo.isOpen());
        QVERIFY(messages->messages.isEmpty());
        const auto rows = periodRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toDate(), QDate(2026, 3, 1));
        QCOMPARE(rows[0][1].toDate(), QDate(2026, 3, 31));
        // A cancelled dialog hands nothing on, so escolha keeps the empty convênio it had after
        // start().
        QVERIFY(dialog().escolha().convenio.isEmpty());

        // The dialog shows the stored dates again.
        command(QStringLiteral("Extrato"));
        QCOMPARE(dialog().DBEdit16->text(), QStringLiteral("01/03/26"));
        QCOMPARE(dialog().DBEdit84->text(), QStringLiteral("31/03/26"));
    }

    void emptyDatesAreAccepted_data()
    {
        QTest::addColumn<bool>("stored");
        // Without a stored row the dialog appends one; with a stored row it edits that row.
        QTest::newRow("first use") << false;
        // In this row the stored dates are erased from a row that exists.
        QTest::newRow("dates cleared") << true;
    }

    void emptyDatesAreAccepted()
    {
        QFETCH(bool, stored);
        start();
        if (stored)
            storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        command(QStringLiteral("Totalizar"));
        // An empty string only clears the box, leaving nothing but the mask.
        type(dialog().DBEdit16, QString());
        type(dialog().DBEdit84, QString());
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->messages.join('\n')));
        QVERIFY(!dialog().isVisible());
        const auto rows = periodRows();
        QCOMPARE(rows.size(), 1);
        // Both dates are written as null and no message is raised.
        QVERIFY(rows[0][0].isNull() && rows[0][1].isNull());
        // A stored row keeps its CHAVE 'X' through the edit, while a row appended on first use has
        // an empty CHAVE.
        QCOMPARE(rows[0][3].toString(), stored ? QStringLiteral("X") : QString());
        // Null dates give empty SQL texts in escolha.
        QVERIFY(dialog().escolha().periodo.inicioSql().isEmpty() && dialog().escolha().periodo.fimSql().isEmpty());
    }

    void openingCommands_data()
    {
        QTest::addColumn<QStringList>("commands");   // each opening but the last is cancelled
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("paymentDate");
        // Only two dialog positions are expected: one for the register's buttons and one for the
        // act_ commands.
        const QPoint button(133, 114), action(221, 74);
        // Each command sets the dialog's Tag to its mode: 1 Totalizar, 2 Quitar, 3 Extrato.
        QTest::newRow("Totalizar") << QStringList{"Totalizar"} << 1 << button << "Totalizar" << false;
        QTest::newRow("Quitar button") << QStringList{"Quitar"} << 2 << button << "Quitar" << true;
        QTest::newRow("Quitar action") << QStringList{"act_Quitar"} << 2 << action << "Quitar" << true;
        QTest::newRow("Extrato action") << QStringList{"act_Extrato"} << 3 << action << "Extrato" << false;
        // On first use the Extrato button shows &OK. After Quitar or Totalizar it keeps their
        // caption, while the act_Extrato command sets the caption Extrato even after Quitar.
        QTest::newRow("Extrato button first") << QStringList{"Extrato"} << 3 << button << "&OK" << false;
        QTest::newRow("Extrato button after Quitar") << QStringList{"Quitar", "Extrato"} << 3 << button << "Quitar" << false;
        QTest::newRow("Extrato button after Totalizar")
            << QStringList{"Totalizar", "Extrato"} << 3 << button << "Totalizar" << false;
        QTest::newRow("Extrato action after Quitar") << QStringList{"Quitar", "act_Extrato"} << 3 << action << "Extrato"
                                                     << false;
    }

    void openingCommands()
    {
        QFETCH(QStringList, commands);
        QFETCH(int, mode);
        QFETCH(QPoint, position);
        QFETCH(QString, caption);
        QFETCH(bool, paymentDate);
        start();
        for (int i = 0; i < commands.size(); ++i) {
            // Every opening after the first cancels the dialog left open by the previous one, so
            // the last command of each row opens the dialog that is checked.
            if (i > 0)
                QTest::mouseClick(dialog().BotCancTotConv, Qt::LeftButton);
            command(commands[i]);
        }
        QVERIFY(dialog().isVisible());
        QCOMPARE(dialog().Tag, mode);
        // The size is 347 by 199 in every row; only the position depends on the command.
        QCOMPARE(dialog().geometry(), QRect(position, QSize(347, 199)));
        QCOMPARE(dialog().parentWidget(), form().PainelConvenios);
        QCOMPARE(dialog().BotTotaliza3->text(), caption);
        // Only the Quitar openings show the payment date and its label. Extrato after Quitar is
        // mode 3 and hides them.
        QCOMPARE(dialog().EditDataPagamento->isVisible(), paymentDate);
        QCOMPARE(dialog().LabelDataPag->isVisible(), paymentDate);
        if (paymentDate)
            QCOMPARE(dialog().EditDataPagamento->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yy")));
        QVERIFY(dialog().DBEdit16->hasFocus());
        QVERIFY(!commandsEnabled());
        QVERIFY(messages->messages.isEmpty());
    }

    void paymentDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // 31 February does not exist; 1503 leaves the year of the mask blank; an empty box is
        // refused as well.
        QTest::newRow("no such day") << "310226" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("year left out") << "1503" << false;
        QTest::newRow("valid") << "150426" << true;
    }

    void paymentDate()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        start();
        int settled = 0;
        QDate paidOn;
        // Counts the hand-overs to the settlement and keeps the payment date each one received.
        dialog().onQuitar = [&](const PeriodDialog::Escolha &escolha) {
            ++settled;
            paidOn = escolha.pagamento;
        };
        command(QStringLiteral("Quitar"));
        type(dialog().DBEdit16, QStringLiteral("010326"));
        type(dialog().DBEdit84, QStringLiteral("310326"));
        type(dialog().EditDataPagamento, typed);
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        // A refused payment date stops the post before anything is written. The dialog stays open,
        // the table stays in Insert, PERIODO stays empty and nothing is handed over.
        if (!accepted) {
            QCOMPARE(messages->messages, QStringList{QStringLiteral("Data de Pagamento inválida!")});
            QVERIFY(dialog().isVisible());
            QCOMPARE(program->dm2->Periodo.state(), CachedTable::State::Insert);
            QVERIFY(periodRows().isEmpty());
            QCOMPARE(settled, 0);
            QVERIFY(!commandsEnabled());
            QVERIFY(dialog().escolha().convenio.isEmpty());
            return;
        }
        QVERIFY(messages->messages.isEmpty());
        QVERIFY(!dialog().isVisible());
        QCOMPARE(settled, 1);
        // The typed 150426 reaches the hook as 15 April 2026.
        QCOMPARE(paidOn, QDate(2026, 4, 15));
        QCOMPARE(dialog().escolha().convenio, QStringLiteral("Beta & Cia"));
        // The period is stored before the hand-over, so PERIODO has its one appended row.
        QCOMPARE(periodRows().size(), 1);
        QVERIFY(commandsEnabled());
    }

    // Esc leaves the period dialog as Cancelar does, whatever box holds the focus, and the closing
    // list as Voltar does: the register's commands come back and nothing is stored.
    void escapeLeavesTheDialogAndTheList()
    {
        start();
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        command(QStringLiteral("Quitar"));
        // The final date is changed and Esc is pressed while that box still holds the focus.
        type(dialog().DBEdit84, QStringLiteral("150426"));
        QTest::keyClick(dialog().DBEdit84, Qt::Key_Escape);
        QVERIFY(!dialog().isVisible());
        QVERIFY(commandsEnabled());
        // The changed final date was not stored: the row keeps 31 March.
        QCOMPARE(periodRows()[0][1].toDate(), QDate(2026, 3, 31));
        QVERIFY(form().isVisible());

        command(QStringLiteral("Totalizar"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        QVERIFY(closing().isVisible());
        // Esc is sent to the grid, which holds the focus while the list is shown.
        QTest::keyClick(closing().DBGrid1, Qt::Key_Escape);
        QVERIFY(!closing().isVisible());
        QVERIFY(commandsEnabled());
        QVERIFY(form().isVisible());
    }

    void enterMovesToTheNextControl_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("initial to final") << "Totalizar" << "DBEdit16" << "DBEdit84";
        QTest::newRow("final to OK, payment date hidden") << "Totalizar" << "DBEdit84" << "BotTotaliza3";
        QTest::newRow("final to payment date") << "Quitar" << "DBEdit84" << "EditDataPagamento";
        QTest::newRow("payment date to OK") << "Quitar" << "EditDataPagamento" << "BotTotaliza3";
    }

    void enterMovesToTheNextControl()
    {
        QFETCH(QString, command);
        QFETCH(QString, from);
        QFETCH(QString, to);
        start();
        this->command(command);
        // Finds the child by object name as a QLineEdit. A from name that is not a line edit ends
        // the row without any check.
        auto *edit = widget<QLineEdit>(&dialog(), from);
        if (!edit)
            return;
        edit->setFocus();
        // The keypad Enter is sent with KeypadModifier, as a keyboard sends it; the other tests
        // use Return.
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(QApplication::focusWidget());
        // Totalizar hides the payment date, so from the final date the focus skips straight to OK.
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        QVERIFY(dialog().isVisible());   // swallowed: nothing else happened
        QVERIFY(messages->messages.isEmpty());
    }

    void periodDateThatDoesNotConvertIsRefusedWhenPosting()
    {
        start();
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        command(QStringLiteral("Totalizar"));
        type(dialog().DBEdit16, QStringLiteral("310226"));
        // The Return key also moves the impossible date into the box without any check.
        QTest::keyClick(dialog().DBEdit16, Qt::Key_Return);   // leaving the box says nothing yet
        QVERIFY(messages->messages.isEmpty());
        // The mask keeps 31/02/26 as it was typed.
        QCOMPARE(dialog().DBEdit16->text(), QStringLiteral("31/02/26"));
        type(dialog().DBEdit84, QStringLiteral("300426"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        // The date is refused only when posting, and the message quotes the text as it was shown.
        QCOMPARE(messages->messages, QStringList{QStringLiteral("'31/02/26' não é uma data válida.")});
        QVERIFY(dialog().isVisible());
        QVERIFY(!closing().isVisible());
        // Neither stored date changed: the refused post wrote nothing.
        QCOMPARE(periodRows()[0][0].toDate(), QDate(2026, 3, 1));
        QCOMPARE(periodRows()[0][1].toDate(), QDate(2026, 3, 31));

        // Corrected, the same dialog stores the period.
        type(dialog().DBEdit16, QStringLiteral("010426"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        // The count stays at the one message from the refused post, so the corrected post raised
        // none.
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY(closing().isVisible());
        QCOMPARE(periodRows()[0][0].toDate(), QDate(2026, 4, 1));
        // The final date typed before the refusal is kept and stored with the corrected one.
        QCOMPARE(periodRows()[0][1].toDate(), QDate(2026, 4, 30));
    }

    void recordChangedByAnotherWorkstationIsNotLostSilently()
    {
        start();
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        command(QStringLiteral("Totalizar"));
        // Meanwhile another workstation stores its own period.
        suite->iface().execute(QStringLiteral("update PERIODO set DATAINICIAL = '05/01/26', DATAFINAL = '05/31/26'"));
        type(dialog().DBEdit16, QStringLiteral("010626"));
        type(dialog().DBEdit84, QStringLiteral("300626"));
        // Two presses give two messages, so a second OK fails just like the first and never
        // overwrites the other row silently.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
            QCOMPARE(messages->messages.size(), attempt);
            QVERIFY2(messages->messages.last().contains(QStringLiteral("Must apply updates before refreshing data")),
                     qPrintable(messages->messages.last()));
            QVERIFY(dialog().isVisible());
            QVERIFY(!closing().isVisible());
            QVERIFY(dialog().escolha().convenio.isEmpty());
        }
        // The other workstation's May row is still there.
        QCOMPARE(periodRows()[0][0].toDate(), QDate(2026, 5, 1));

        // Cancelled and opened again, the dialog shows the other workstation's period.
        QTest::mouseClick(dialog().BotCancTotConv, Qt::LeftButton);
        QVERIFY(commandsEnabled());
        command(QStringLiteral("Totalizar"));
        // Reopened, the dialog reads the row as the other workstation left it.
        QCOMPARE(dialog().DBEdit16->text(), QStringLiteral("01/05/26"));
    }

    void quitarActionMayBeReservedToTheCashRegister_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("opens");
        const QStringList register_{"Beta & Cia"};
        // The longer argument list is the one the row names call the cash register; only its
        // length and presence matter here.
        const QStringList cashRegister{"Beta & Cia", "3", "S12", "Dinheiro"};
        // Only the S settings, upper-case S and sim, block act_Quitar outside the cash register; N
        // and empty let it open.
        QTest::newRow("S outside the cash register") << "S" << register_ << "act_Quitar" << false;
        QTest::newRow("lower-case s") << "sim" << register_ << "act_Quitar" << false;
        QTest::newRow("N") << "N" << register_ << "act_Quitar" << true;
        QTest::newRow("empty") << "" << register_ << "act_Quitar" << true;
        QTest::newRow("S at the cash register") << "S" << cashRegister << "act_Quitar" << true;
        // Even with S, the register's own Quitar button opens the dialog.
        QTest::newRow("S, the register's button") << "S" << register_ << "Quitar" << true;
    }

    void quitarActionMayBeReservedToTheCashRegister()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        QFETCH(bool, opens);
        TestSuite::Options options;
        options.quitarSoNoCaixa = setting;
        start(args, options);
        this->command(command);
        QCOMPARE(dialog().isVisible(), opens);
        // A blocked command leaves the commands enabled and raises exactly one message.
        QCOMPARE(commandsEnabled(), !opens);
        QCOMPARE(messages->messages,
                 opens ? QStringList() : QStringList{QStringLiteral("A quitação dos convênios deve ser feita no Caixa.")});
    }

    void closingListIsPositionedOnTheConvenio_data()
    {
        QTest::addColumn<QString>("renameTo");   // Beta & Cia renamed by another workstation; empty: kept
        QTest::addColumn<QString>("current");
        QTest::newRow("same name") << "" << "Beta & Cia";
        QTest::newRow("other letter case") << "BETA & CIA" << "BETA & CIA";
        // With the name gone, the list falls on Alfa Ltda, its first row.
        QTest::newRow("no longer there") << "Gama" << "Alfa Ltda";
    }

    void closingListIsPositionedOnTheConvenio()
    {
        QFETCH(QString, renameTo);
        QFETCH(QString, current);
        start();
        // Gives code 1 (Alfa Ltda, row 0 below) an amount to show and a due day.
        suite->exec(QStringLiteral("update CONVENIO set VALORAPAGAR = 1234.5, VENCIMENTO = 5 where CODIGOCONVENIO = 1"));
        if (!renameTo.isEmpty())
            suite->central().execute(QStringLiteral("update CONVENIO set CONVENIO = ? where CODIGOCONVENIO = 2"), {renameTo});
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        command(QStringLiteral("Totalizar"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        QVERIFY(messages->messages.isEmpty());
        // escolha keeps the name the program started with, even when the list shows the renamed
        // one.
        QCOMPARE(dialog().escolha().convenio, QStringLiteral("Beta & Cia"));

        QVERIFY(closing().isVisible());
        QVERIFY(closing().DBGrid1->hasFocus());
        QVERIFY(!commandsEnabled());
        CachedTable &list = program->dm->cds_qryConv;
        // The seeded register has three convênios, and the renamed one is still among them.
        QCOMPARE(list.recordCount(), 3);
        QCOMPARE(list.text(QStringLiteral("CONVENIO")), current);
        // The grid's current row follows the cached table's record number.
        QCOMPARE(closing().DBGrid1->currentIndex().row(), list.recNo());
        QCOMPARE(closing().DBText1->text(), QStringLiteral("01/03/26"));
        QCOMPARE(closing().DBText2->text(), QStringLiteral("31/03/26"));

        // The columns and the amounts as the workstation writes money.
        QCOMPARE(shownTitles(),
                 (QStringList{QStringLiteral("Convênio"), QStringLiteral("Valor Total (R$)"), QStringLiteral("Dia Vencimento"),
                              QStringLiteral("Pedidos em Aberto"), QStringLiteral("Valor em Aberto (R$)"),
                              QStringLiteral("Até 30 dias (R$)"), QStringLiteral("31 a 60 dias (R$)"),
                              QStringLiteral("61 a 90 dias (R$)"), QStringLiteral("Mais de 90 dias (R$)")}));
        const int valor = list.fieldIndex(QStringLiteral("VALORAPAGAR"));
        const int alfa = 0;
        QCOMPARE(list.valueAt(alfa, QStringLiteral("CONVENIO")).toString(), QStringLiteral("Alfa Ltda"));
        // Alfa's 1234.5 is shown as 1.234,50 under the pt_BR locale set in init().
        QCOMPARE(list.data(list.index(alfa, valor)).toString(), QStringLiteral("1.234,50"));

        QTest::mouseClick(closing().BitBtn3, Qt::LeftButton);
        QVERIFY(!closing().isVisible());
        QVERIFY(commandsEnabled());
        // Voltar closes the period table the closing list used.
        QVERIFY(!program->dm2->Periodo.isOpen());
    }

    // Beside the stored amount, each convênio's open orders of the dialog's period and what they
    // still owe, counted as the extrato counts them: paid orders, other order types and dates
    // outside the period left out.
    void closingListShowsTheLiveFiguresOfThePeriod()
    {
        start();
        // Same as pedido(), except that the order type comes before the payment date.
        auto order = [this](int n, const QString &convenio, const QDate &date, const QVariant &restante,
                            const QString &tipo = QStringLiteral("Pedido"), const QVariant &pago = {}) {
            suite->central().execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO, "
                                                    "VALORRESTANTE, DATAPAGAMENTO) values ('01', ?, ?, ?, ?, ?, ?)"),
                                     {n, convenio, date, tipo, restante, pago});
        };
        const QString alfa = QStringLiteral("Alfa Ltda"), beta = QStringLiteral("Beta & Cia");
        // Orders on the first and the last day of the period are counted: the period includes both
        // ends.
        order(1, alfa, QDate(2026, 3, 1), QStringLiteral("10.00"));
        order(2, alfa, QDate(2026, 3, 31), QStringLiteral("20.50"));
        order(3, alfa, QDate(2026, 3, 10), QVariant());                                     // counted, adds nothing
        // This order was paid, so it is left out.
        order(4, alfa, QDate(2026, 3, 15), QStringLiteral("100.00"), QStringLiteral("Pedido"), QDate(2026, 3, 20));
        // Other order types are left out.
        order(5, alfa, QDate(2026, 3, 15), QStringLiteral("50.00"), QStringLiteral("Orcam"));
        // This order is the day before the period, and the next one is the day after it.
        order(6, alfa, QDate(2026, 2, 28), QStringLiteral("7.00"));
        order(7, alfa, QDate(2026, 4, 1), QStringLiteral("7.00"));
        order(8, beta, QDate(2026, 3, 5), QStringLiteral("5.25"));
        order(9, QStringLiteral("Gama"), QDate(2026, 3, 5), QStringLiteral("1.00"));   // no such convênio
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));

        StatementLog::clear();
        command(QStringLiteral("Totalizar"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        QVERIFY(closing().isVisible());
        // All convênios' counts and sums come from one grouped statement.
        QCOMPARE(StatementLog::textsContaining(QStringLiteral("IS NULL group by")).size(), 1);

        // The same rule, written directly against PEDIDOS, is the reference each row is compared
        // with. A convênio absent from its result must show 0 and 0,00.
        const RowSet direct = suite->central().query(
            QStringLiteral("select CONVENIO, count(*), sum(VALORRESTANTE) from PEDIDOS where TIPOPEDIDO = 'Pedido' and "
                           "DATAPEDIDO between ? and ? and DATAPAGAMENTO is null group by CONVENIO"),
            {QDate(2026, 3, 1), QDate(2026, 3, 31)});
        CachedTable &list = program->dm->cds_qryConv;
        const int pedidos = list.fieldIndex(QStringLiteral("PEDIDOSABERTOS"));
        const int aberto = list.fieldIndex(QStringLiteral("VALORABERTO"));
        QStringList shown;
        for (int r = 0; r < list.recordCount(); ++r) {
            const QString name = list.valueAt(r, QStringLiteral("CONVENIO")).toString();
            QVariant count = 0, sum = QVariant::fromValue(Decimal(0, 2));
            for (const auto &row : direct.rows)
                if (row[0].toString() == name)
                    count = row[1], sum = row[2];
            QCOMPARE(list.valueAt(r, pedidos).toInt(), count.toInt());
            // Compared at two decimal places, because the scale of the direct sum can differ from
            // the list's.
            QCOMPARE(list.valueAt(r, aberto).value<Decimal>(), Decimal::fromVariant(sum).rescaled(2));
            shown << name + QLatin1Char('=') + list.data(list.index(r, pedidos)).toString() + QLatin1Char('/') +
                         list.data(list.index(r, aberto)).toString();
        }
        // Alfa counts orders 1, 2 and 3, 10.00 + 20.50 + nothing = 30,50; Beta has order 8's 5,25;
        // Drogaria has none.
        QCOMPARE(shown, (QStringList{QStringLiteral("Alfa Ltda=3/30,50"), QStringLiteral("Beta & Cia=1/5,25"),
                                     QStringLiteral("Drogaria São José=0/0,00")}));
        // The totals row, each figure under its column.
        const Decimal stored = Decimal::fromVariant(suite->scalar(QStringLiteral("select sum(VALORAPAGAR) from CONVENIO")));
        // The stored amounts' total is compared against a sum read from CONVENIO, in the same
        // display form.
        QCOMPARE(closing().LabelTotalValor->text(), stored.toDisplayText());
        // 4 = 3 + 1, and 35,75 = 30,50 + 5,25. Gama's order belongs to no listed convênio and adds
        // nothing to either.
        QCOMPARE(closing().LabelTotalPedidos->text(), QStringLiteral("4"));
        QCOMPARE(closing().LabelTotalAberto->text(), QStringLiteral("35,75"));
        const QHeaderView *h = closing().DBGrid1->horizontalHeader();
        // Maps the left edge of the VALORABERTO column from the grid's viewport into the panel's
        // coordinates, the ones the label's geometry uses, so the label's centre can be checked to
        // lie under that column.
        const int left = closing().DBGrid1->viewport()->mapTo(&closing(), QPoint(h->sectionViewportPosition(aberto), 0)).x();
        const int middle = closing().LabelTotalAberto->geometry().center().x();
        QVERIFY(middle > left && middle < left + h->sectionSize(aberto));

        // Another period, other figures.
        QTest::mouseClick(closing().BitBtn3, Qt::LeftButton);
        command(QStringLiteral("Totalizar"));
        type(dialog().DBEdit16, QStringLiteral("010426"));
        type(dialog().DBEdit84, QStringLiteral("300426"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        // In April only Alfa's order 7 is inside the period: one order of 7,00, which is also the
        // total.
        QCOMPARE(list.valueAt(0, pedidos).toInt(), 1);
        QCOMPARE(list.data(list.index(0, aberto)).toString(), QStringLiteral("7,00"));
        QCOMPARE(closing().LabelTotalAberto->text(), QStringLiteral("7,00"));
    }

    // At the window's size of 806 by 600 the closing list, its titles and its figures are in view:
    // no column past the list's edge, no title cut, the widest amounts whole.
    void closingListFitsTheWindowAtItsDefaultSize()
    {
        start();
        // The form opens at 806 by 600.
        QCOMPARE(form().size(), QSize(806, 600));
        // The widest figures the columns must hold: 9.876.543,21 stored, and open orders of
        // 1.234.567,89 and 7.654.321,98, both inside the period from 2025-01-01.
        suite->exec(QStringLiteral("update CONVENIO set VALORAPAGAR = 9876543.21 where CODIGOCONVENIO = 1"));
        pedido(1, QStringLiteral("Alfa Ltda"), QDate(2026, 3, 2), QStringLiteral("1234567.89"));
        pedido(2, QStringLiteral("Alfa Ltda"), QDate(2025, 10, 2), QStringLiteral("7654321.98"));
        storePeriod(QDate(2025, 1, 1), QDate(2026, 3, 31));
        openClosing(QDate(2026, 3, 31));

        // The panel's rectangle in the form's coordinates must lie wholly inside the form.
        const QRect panel(closing().mapTo(&form(), QPoint(0, 0)), closing().size());
        QVERIFY2(form().rect().contains(panel), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(panel.x()).arg(panel.y())
                                                               .arg(panel.width()).arg(panel.height())));
        DBGrid *grid = closing().DBGrid1;
        // A horizontal scroll range of zero means every column fits within the viewport.
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        const QHeaderView *h = grid->horizontalHeader();
        int shown = 0;
        for (int c = 0; c < h->count(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            ++shown;
            const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(h->sectionViewportPosition(c) + h->sectionSize(c) <= h->viewport()->width(), qPrintable(title));
            // The wrapping header reports whether a column's title fits without being cut.
            QVERIFY2(closing().Cabecalho->titleFits(c), qPrintable(title));
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QString value = grid->model()->index(r, c).data().toString();
                // Each cell's text advance, plus 6 pixels, must fit within its column.
                QVERIFY2(grid->fontMetrics().horizontalAdvance(value) + 6 <= grid->columnWidth(c), qPrintable(title + value));
            }
        }
        // Nine columns are shown, the same as the titles checked elsewhere.
        QCOMPARE(shown, 9);
        // The totals under the list and the chart below it, inside the panel too.
        for (QWidget *w : {static_cast<QWidget *>(closing().LabelTotalAberto), static_cast<QWidget *>(closing().LabelTotalIdade[3]),
                           static_cast<QWidget *>(closing().Grafico)}) {
            QVERIFY(w->isVisible());
            QVERIFY(closing().contentsRect().contains(w->geometry()));
        }
        // 8.888.889,87 = 1.234.567,89 + 7.654.321,98; both orders are open and inside the period.
        QCOMPARE(closing().LabelTotalAberto->text(), QStringLiteral("8.888.889,87"));

        // Widened, the chart stands beside the list.
        form().resize(1600, 900);
        QVERIFY(closing().width() > 1500);
        // Widened, the chart's left edge lies to the right of the grid's right edge, and the grid
        // still needs no scrolling.
        QVERIFY(closing().Grafico->x() > grid->geometry().right());
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    }

    // Each convênio's open amount by the age of its orders on the reference day, in the same
    // grouped statement as the rest of its figures; the four ages add up to what is open.
    void closingListSplitsTheOpenAmountByAge()
    {
        start();
        const QString alfa = QStringLiteral("Alfa Ltda"), beta = QStringLiteral("Beta & Cia");
        const QDate dia(2026, 3, 31);
        // The amounts double from one order to the next, so every bucket's total names exactly
        // which orders went into it.
        pedido(1, alfa, dia, QStringLiteral("1.00"));                     // 0 days
        pedido(2, alfa, dia.addDays(-30), QStringLiteral("2.00"));        // 30
        pedido(3, alfa, dia.addDays(-31), QStringLiteral("4.00"));        // 31
        pedido(4, alfa, dia.addDays(-60), QStringLiteral("8.00"));        // 60
        pedido(5, alfa, dia.addDays(-61), QStringLiteral("16.00"));       // 61
        pedido(6, alfa, dia.addDays(-90), QStringLiteral("32.00"));       // 90
        pedido(7, alfa, dia.addDays(-91), QStringLiteral("64.00"));       // 91
        pedido(8, alfa, dia.addDays(-200), QStringLiteral("128.00"));
        pedido(9, alfa, dia.addDays(-5), QStringLiteral("256.00"), QDate(2026, 3, 30));   // paid: not open
        // Beta's only order is 45 days old.
        pedido(10, beta, dia.addDays(-45), QStringLiteral("0.50"));
        storePeriod(QDate(2025, 1, 1), dia);

        StatementLog::clear();
        openClosing(dia);
        // The ages come from the same grouped statement as the counts; its text names IDADE4.
        QCOMPARE(StatementLog::textsContaining(QStringLiteral("IS NULL group by")).size(), 1);
        QVERIFY(StatementLog::textsContaining(QStringLiteral("IS NULL group by"))[0].contains(QStringLiteral("IDADE4")));

        CachedTable &list = program->dm->cds_qryConv;
        auto shownRow = [&](int r) {
            QStringList cells;
            for (const QString &f : {QStringLiteral("PEDIDOSABERTOS"), QStringLiteral("VALORABERTO"), QStringLiteral("ATE30DIAS"),
                                     QStringLiteral("DE31A60DIAS"), QStringLiteral("DE61A90DIAS"), QStringLiteral("MAISDE90DIAS")})
                cells << list.data(list.index(r, list.fieldIndex(f))).toString();
            return cells.join(QLatin1Char(' '));
        };
        // Alfa has eight open orders, 1 + 2 + … + 128 = 255. Ages 0 and 30 give 3; ages 31 and 60
        // give 12; ages 61 and 90 give 48; ages 91 and 200 give 64 + 128 = 192.
        QCOMPARE(shownRow(0), QStringLiteral("8 255,00 3,00 12,00 48,00 192,00"));
        // Beta's 45-day order falls in 31 to 60 days.
        QCOMPARE(shownRow(1), QStringLiteral("1 0,50 0,00 0,50 0,00 0,00"));
        // The third row, Drogaria São José, has no orders, so every figure is zero.
        QCOMPARE(shownRow(2), QStringLiteral("0 0,00 0,00 0,00 0,00 0,00"));
        QStringList totals;
        for (QLabel *l : closing().LabelTotalIdade)
            totals << l->text();
        // The second age total, 12,50, is Alfa's 12,00 plus Beta's 0,50.
        QCOMPARE(totals, (QStringList{QStringLiteral("3,00"), QStringLiteral("12,50"), QStringLiteral("48,00"), QStringLiteral("192,00")}));
        QCOMPARE(closing().LabelTotalAberto->text(), QStringLiteral("255,50"));

        // Counted to another day, the same orders are of other ages.
        QTest::mouseClick(closing().BitBtn3, Qt::LeftButton);
        // Counted from 1 May, Alfa's ages become 31, 61, 62, 91, 92, 121, 122 and 231.
        openClosing(dia.addDays(31));
        // So 31 to 60 holds 1,00, 61 to 90 holds 2 + 4 = 6,00, and over 90 holds 8 + 16 + 32 + 64
        // + 128 = 248,00.
        QCOMPARE(shownRow(0), QStringLiteral("8 255,00 0,00 1,00 6,00 248,00"));
    }

    // The chart of the last twelve months: each month's real orders, what is still open and what
    // was settled, of every convênio or of the one selected in the list.
    void closingChartShowsTheLastTwelveMonths()
    {
        start();
        const QString alfa = QStringLiteral("Alfa Ltda"), beta = QStringLiteral("Beta & Cia");
        // Alfa has 10.00 open in March 2026, and order 2 was settled in March.
        pedido(1, alfa, QDate(2026, 3, 31), QStringLiteral("10.00"));
        pedido(2, alfa, QDate(2026, 3, 1), QStringLiteral("5.00"), QDate(2026, 3, 20));
        pedido(3, beta, QDate(2026, 3, 15), QStringLiteral("1.25"));
        pedido(4, beta, QDate(2025, 4, 1), QStringLiteral("7.00"), QDate(2025, 5, 1));   // the first month
        pedido(5, beta, QDate(2025, 3, 31), QStringLiteral("100.00"));                    // thirteen months back
        // An Orcam order, which the chart leaves out.
        pedido(6, alfa, QDate(2026, 1, 10), QStringLiteral("50.00"), {}, QStringLiteral("Orcam"));
        pedido(7, QStringLiteral("Gama"), QDate(2026, 1, 10), QStringLiteral("3.00"));   // no such convênio
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        openClosing(QDate(2026, 3, 31));

        GraficoMeses *chart = closing().Grafico;
        // The series are built only after the list is on the screen, so this waits until they
        // exist.
        QTRY_VERIFY(chart->SerieAberto);   // read once the list is on the screen
        // Lists only the non-zero bars as index=value, so an empty string means every month is
        // zero.
        auto values = [](QBarSet *set) {
            QStringList out;
            for (int i = 0; i < set->count(); ++i)
                if (set->at(i) != 0)
                    out << QStringLiteral("%1=%2").arg(i).arg(set->at(i));
            return out.join(QLatin1Char(' '));
        };
        // First the selected convênio's months, each convênio read by itself.
        QCOMPARE(chart->SerieAberto->count(), 12);
        // The list opens on Beta, so the chart first shows Beta's months.
        QCOMPARE(program->dm->cds_qryConv.text(QStringLiteral("CONVENIO")), beta);
        // Index 11 is March 2026 and index 0 is April 2025. Beta's order 4 is settled under its
        // order month, April, though it was paid in May, and the thirteenth-month order is not
        // shown.
        QCOMPARE(values(chart->SerieAberto), QStringLiteral("11=1.25"));
        QCOMPARE(values(chart->SerieQuitado), QStringLiteral("0=7"));
        auto *axis = qobject_cast<QBarCategoryAxis *>(chart->Grafico->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->categories().first(), QStringLiteral("abr/25"));
        QCOMPARE(axis->categories().last(), QStringLiteral("mar/26"));
        // Moving up to Alfa redraws the chart with Alfa's 10 open and 5 settled, and the Orcam
        // order is left out.
        QTest::keyClick(closing().DBGrid1, Qt::Key_Up);
        QCOMPARE(values(chart->SerieAberto), QStringLiteral("11=10"));
        QCOMPARE(values(chart->SerieQuitado), QStringLiteral("11=5"));
        QVERIFY(chart->Grafico->chart()->title().contains(alfa));
        // Two rows down is Drogaria São José, which has no orders.
        QTest::keyClick(closing().DBGrid1, Qt::Key_Down);
        QTest::keyClick(closing().DBGrid1, Qt::Key_Down);
        QCOMPARE(values(chart->SerieAberto), QString());
        QCOMPARE(values(chart->SerieQuitado), QString());

        // Every convênio's months in one statement, read once, in the background: meanwhile the
        // chart says so and the list still moves.
        StatementLog::clear();
        // Index 1 of the scope combo sums every convênio.
        chart->ComboAlcance->setCurrentIndex(1);
        QCOMPARE(chart->ComboAlcance->currentText(), QStringLiteral("Todos os convênios"));
        // While the background sum runs the series are cleared and the title says so.
        QVERIFY(!chart->SerieAberto);
        QVERIFY(chart->Grafico->chart()->title().startsWith(QStringLiteral("Somando os pedidos de todos")));
        // The list still moves during the read.
        QTest::keyClick(closing().DBGrid1, Qt::Key_Up);
        QTest::keyClick(closing().DBGrid1, Qt::Key_Down);
        QTRY_VERIFY(chart->SerieAberto);
        // 11.25 = Alfa's 10 + Beta's 1.25; Gama's order counts for no convênio.
        QCOMPARE(values(chart->SerieAberto), QStringLiteral("11=11.25"));
        QCOMPARE(values(chart->SerieQuitado), QStringLiteral("0=7 11=5"));
        QTest::keyClick(closing().DBGrid1, Qt::Key_Up);
        // Moving the row leaves the all-convênios chart as it is.
        QCOMPARE(values(chart->SerieAberto), QStringLiteral("11=11.25"));
        // The months of every convênio were read with a single statement.
        QCOMPARE(StatementLog::textsContaining(QStringLiteral("extract(month")).size(), 1);
        QVERIFY(!chart->Grafico->chart()->title().contains(QStringLiteral("somando de novo")));

        // Opened again after a new order: the new sum replaces the one kept from the first.
        pedido(8, alfa, QDate(2026, 3, 2), QStringLiteral("2.00"));
        QTest::mouseClick(closing().BitBtn3, Qt::LeftButton);
        openClosing(QDate(2026, 3, 31));
        // 13.25 = 11.25 + the new 2.00, so the reopened chart shows the fresh sum.
        QTRY_COMPARE(values(chart->SerieAberto), QStringLiteral("11=13.25"));
        QVERIFY(!chart->Grafico->chart()->title().contains(QStringLiteral("somando de novo")));
    }

    // Every convênio's months as last summed on this workstation are told at once when they are
    // summed again, for the same database and day only; a kept file that is not a sum is ignored.
    void theLastSumOfAllConveniosIsToldWhileSummingAgain()
    {
        start();
        pedido(1, QStringLiteral("Alfa Ltda"), QDate(2026, 3, 31), QStringLiteral("10.00"));
        Connection &central = program->dm->SQLConnection1;
        LeituraDosMeses leitura;
        QSignalSpy guardados(&leitura, &LeituraDosMeses::guardados);
        QSignalSpy lidos(&leitura, &LeituraDosMeses::lidos);
        // Month 11's open amount, as SQL text, in the series read for QString().
        const auto aberto = [](const YearOfMonths &m) { return m.of(QString()).value(11).open.toSqlText(); };

        // With no sum kept yet, the first run emits only lidos.
        leitura.inicia(central, QDate(2026, 3, 31));
        QCOMPARE(guardados.size(), 0);
        QTRY_COMPARE(lidos.size(), 1);
        QCOMPARE(aberto(lidos.takeFirst().at(0).value<YearOfMonths>()), QStringLiteral("10.00"));

        pedido(2, QStringLiteral("Alfa Ltda"), QDate(2026, 3, 30), QStringLiteral("5.00"));
        const QDateTime antes = QDateTime::currentDateTime();
        leitura.inicia(central, QDate(2026, 3, 31));
        // For the same database and day, guardados carries the kept 10.00 synchronously, before
        // the read; its time is under a minute before the call.
        QCOMPARE(guardados.size(), 1);   // at once, before the new sum
        QCOMPARE(aberto(guardados.first().at(0).value<YearOfMonths>()), QStringLiteral("10.00"));
        QVERIFY(guardados.first().at(1).toDateTime().secsTo(antes) < 60);
        QTRY_COMPARE(lidos.size(), 1);
        // The new read then brings 15.00 = 10.00 + 5.00.
        QCOMPARE(aberto(lidos.takeFirst().at(0).value<YearOfMonths>()), QStringLiteral("15.00"));

        // Another day or another database name finds nothing kept.
        QVERIFY(!MesesGuardados::le(central.database(), QDate(2026, 3, 30)));
        QVERIFY(!MesesGuardados::le(central.database() + QStringLiteral("x"), QDate(2026, 3, 31)));
        const QString pasta = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/meses-de-todos");
        // Overwrites every kept file in the cache folder with text that is not a sum.
        for (const QFileInfo &f : QDir(pasta).entryInfoList(QDir::Files)) {
            QFile arquivo(f.filePath());
            QVERIFY(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
            arquivo.write("não é uma soma");
        }
        // A file that is not a sum reads as nothing, and the next run emits no guardados: the
        // count stays at the one from before, while lidos comes again.
        QVERIFY(!MesesGuardados::le(central.database(), QDate(2026, 3, 31)));
        leitura.inicia(central, QDate(2026, 3, 31));
        QCOMPARE(guardados.size(), 1);
        QTRY_COMPARE(lidos.size(), 1);
    }

    // A double click on a row opens that convênio's statement for the period; afterwards the list
    // shows what the extrato left.
    void doubleClickOpensTheConveniosStatement()
    {
        start();
        // openClosing() below sets the same reference day again.
        program->form->Painel_Total_Debito->setReferencia(QDate(2026, 3, 31));
        pedido(1, QStringLiteral("Alfa Ltda"), QDate(2026, 3, 10), QStringLiteral("10.00"));
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        openClosing(QDate(2026, 3, 31));
        QCOMPARE(program->dm->cds_qryConv.text(QStringLiteral("CONVENIO")), QStringLiteral("Beta & Cia"));

        QString title, period;
        bool seen = false;
        // The double click returns only once the statement window has closed, so a timer running
        // inside that window's event loop reads the window and closes it.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *w = modal<ExtratoWindow>();
            // Waits until the window has filled in its title.
            if (!w || w->Label1->text().isEmpty())
                return;
            poll.stop();
            seen = true;
            title = w->Label1->text();
            period = w->LabelDi->text() + QLatin1Char('-') + w->LabelDf->text();
            // Settled meanwhile (by another workstation): the list shows it on return.
            suite->exec(QStringLiteral("update PEDIDOS set DATAPAGAMENTO = '2026-03-31'"));
            // Rejecting the statement window lets the double click return to the list.
            w->reject();
        });
        poll.start();
        DBGrid *grid = closing().DBGrid1;
        // The centre of the name cell in row 0, which holds Alfa Ltda.
        const QRect alfa = grid->visualRect(grid->model()->index(0, program->dm->cds_qryConv.fieldIndex(QStringLiteral("CONVENIO"))));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, alfa.center());
        poll.stop();
        QVERIFY(seen);
        QCOMPARE(title, QStringLiteral("Alfa Ltda"));
        QCOMPARE(period, QStringLiteral("01/03/26-31/03/26"));
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->messages.join('\n')));
        QVERIFY(closing().isVisible());
        // On return the list is on the double-clicked Alfa and has been read again, so the order
        // settled meanwhile brings the open total to 0,00.
        QCOMPARE(program->dm->cds_qryConv.text(QStringLiteral("CONVENIO")), QStringLiteral("Alfa Ltda"));
        QCOMPARE(closing().LabelTotalAberto->text(), QStringLiteral("0,00"));
        QCOMPARE(closing().DBText1->text(), QStringLiteral("01/03/26"));
        // The list is still open, so the register's commands stay disabled.
        QVERIFY(!commandsEnabled());
    }

    void printingTheClosing()
    {
        start();
        // Writes the report project file the print needs.
        SuiteBuilder::writeReportProject(suite->root());
        suite->exec(QStringLiteral("update CONVENIO set VALORAPAGAR = 1234.5, VENCIMENTO = 5 where CODIGOCONVENIO = 1"));
        // Code 7, Drogaria São José in the output, gets 0,40 and due day 20.
        suite->exec(QStringLiteral("update CONVENIO set VALORAPAGAR = 0.4, VENCIMENTO = 20 where CODIGOCONVENIO = 7"));
        suite->exec(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO, VALORRESTANTE) "
                                   "values ('01', 1, 'Alfa Ltda', '2026-03-02', 'Pedido', 1500.25)"));
        // The reference day 31 March becomes the date that the printed ages are counted from.
        closing().setReferencia(QDate(2026, 3, 31));
        command(QStringLiteral("Totalizar"));
        type(dialog().DBEdit16, QStringLiteral("010326"));
        type(dialog().DBEdit84, QStringLiteral("310326"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        QVERIFY(closing().isVisible());

        QTemporaryDir out;
        int runs = 0;
        bool listOpenDuringRun = false;
        QList<PlacedImage> pictures;
        // Replaces the preview: each run counts itself, keeps the last page's images, notes
        // whether qryConvenios is open, and saves the document as PDF and as RTF.
        closing().RM().setPreviewRunner([&](ReportModule &rm, const ReportDocument &doc) {
            ++runs;
            pictures = doc.pages.last().images;
            listOpenDuringRun = program->dm->qryConvenios.isOpen();
            // The document name is built from the period's dates.
            QCOMPARE(doc.name, QStringLiteral("fechamento-2026-03-01-a-2026-03-31"));
            rm.save(doc, out.filePath(QStringLiteral("fechamento.pdf")), QStringLiteral("Adobe Acrobat (PDF)"));
            rm.save(doc, out.filePath(QStringLiteral("fechamento.rtf")), QStringLiteral("Rich Text Format (RTF)"));
        });

        // The list left open by an earlier step is read again: a convênio stored since then is printed.
        program->dm->qryConvenios.open();
        // Zeta Serviços is stored after qryConvenios was opened, so it can appear in the print
        // only if the list is read again.
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO, VENCIMENTO, VALORAPAGAR) "
                                   "values (9, 'Zeta Serviços', 15, 1000.00)"));
        QTest::mouseClick(closing().btn1, Qt::LeftButton);
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->messages.join('\n')));
        QCOMPARE(runs, 1);
        QVERIFY(listOpenDuringRun);
        // qryConvenios is closed after printing, though it was open before.
        QVERIFY(!program->dm->qryConvenios.isOpen());
        QVERIFY(closing().isVisible());

        // -layout keeps each printed row on one line, so the patterns can match it with \s+
        // between cells.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), out.filePath(QStringLiteral("fechamento.pdf")), QStringLiteral("-")});
        QVERIFY2(pdftotext.waitForFinished(30000) && pdftotext.exitCode() == 0, "pdftotext (poppler-utils) failed");
        const QString pdf = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The stored sum is 1.234,50 + 100,00 + 0,40 + 1.000,00 = 2.334,90, and only Alfa's order
        // is open, which gives the 1 and the 1.500,25 on the total line.
        for (const QString &pattern :
             {QStringLiteral("Balcao 1\\s+Fechamento de Convênios no Período"), QStringLiteral("Período: 01/03/2026 a 31/03/2026"),
              QStringLiteral("Convênio\\s+Valor Total \\(R\\$\\)\\s+Dia Vencimento\\s+Pedidos\\s+Em Aberto \\(R\\$\\)\\s+"
                             "Até 30 dias \\(R\\$\\)\\s+31 a 60 dias \\(R\\$\\)\\s+61 a 90 dias \\(R\\$\\)\\s+Mais de 90 dias \\(R\\$\\)"),
              QStringLiteral("Alfa Ltda\\s+1\\.234,50\\s+5\\s+1\\s+1\\.500,25\\s+1\\.500,25\\s+0,00\\s+0,00\\s+0,00\\n"),
              QStringLiteral("Beta & Cia\\s+100,00\\s+10\\s+0\\s+0,00\\s+0,00\\s+0,00\\s+0,00\\s+0,00\\n"),
              QStringLiteral("Drogaria São José\\s+0,40\\s+20\\s+0\\s+0,00\\s"),
              QStringLiteral("Zeta Serviços\\s+1\\.000,00\\s+15\\s+0\\s+0,00\\s"),
              // What is open is what the bold line to receive sums; the stored amounts have a line of their own.
              QStringLiteral("Soma dos valores cadastrados\\s+2\\.334,90\\n"),
              QStringLiteral("Total a receber \\(em aberto\\)\\s+1\\s+1\\.500,25\\s+1\\.500,25\\s+0,00\\s+0,00\\s+0,00\\n"),
              QStringLiteral("idade do pedido em 31/03/2026"), QStringLiteral("Página 1 de 1")})
            QVERIFY2(QRegularExpression(pattern).match(pdf).hasMatch(), qPrintable(pattern + QStringLiteral("\n") + pdf));

        // The chart of the months is printed under the totals, as wide as its proportions give.
        QCOMPARE(pictures.size(), 1);
        // The chart image is more than 1000 pixels wide.
        QVERIFY(pictures[0].image.width() > 1000);
        // The placed box keeps the image's width-to-height ratio, within 0.01.
        QVERIFY(qAbs(pictures[0].box.width() / pictures[0].box.height() -
                     double(pictures[0].image.width()) / pictures[0].image.height()) < 0.01);
        QProcess pdfimages;
        pdfimages.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out.filePath(QStringLiteral("fechamento.pdf"))});
        QVERIFY(pdfimages.waitForFinished(30000) && pdfimages.exitCode() == 0);
        // pdfimages -list prints a header line, a rule, and one line per image, so three lines
        // mean a single image in the PDF.
        QCOMPARE(QString::fromUtf8(pdfimages.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).size(), 3);

        QFile rtfFile(out.filePath(QStringLiteral("fechamento.rtf")));
        QVERIFY(rtfFile.open(QIODevice::ReadOnly));
        QString error;
        // RtfReader returns the plain text with the cells separated by tabs, and reports any parse
        // error in error.
        const QString rtf = RtfReader::text(rtfFile.readAll(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The stored-sum line fills only the second cell and leaves the rest empty; the total line
        // leaves the first three cells empty.
        for (const QString &line : {QStringLiteral("Período: 01/03/2026 a 31/03/2026"),
                                    QStringLiteral("Alfa Ltda\t1.234,50\t5\t1\t1.500,25\t1.500,25\t0,00\t0,00\t0,00\t"),
                                    QStringLiteral("Drogaria São José\t0,40\t20\t0\t0,00\t"),
                                    QStringLiteral("Soma dos valores cadastrados\t2.334,90\t\t\t\t\t\t\t\t"),
                                    QStringLiteral("Total a receber (em aberto)\t\t\t1\t1.500,25\t1.500,25\t0,00\t0,00\t0,00\t")})
            QVERIFY2(rtf.contains(line), qPrintable(line + QStringLiteral("\n") + rtf));

        // The project stays loaded: printing again runs the report without reading the file.
        QVERIFY(QFile::remove(suite->path(QStringLiteral("RPT/rptConvenio.rav"))));
        QTest::mouseClick(closing().btn1, Qt::LeftButton);
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->messages.join('\n')));
        QCOMPARE(runs, 2);
    }

    void printingWithoutTheProjectFileReportsItsPath()
    {
        start();
        storePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        command(QStringLiteral("Totalizar"));
        QTest::mouseClick(dialog().BotTotaliza3, Qt::LeftButton);
        int runs = 0;
        // Counts runs only, without saving anything.
        closing().RM().setPreviewRunner([&](ReportModule &, const ReportDocument &) { ++runs; });
        QTest::mouseClick(closing().btn1, Qt::LeftButton);
        // Without the project file the report never runs.
        QCOMPARE(runs, 0);
        QCOMPARE(messages->messages.size(), 1);
        const QString path = QFileInfo(suite->path(QStringLiteral("RPT/rptConvenio.rav"))).absoluteFilePath();
        // The single message holds the file's absolute path.
        QVERIFY2(messages->messages[0].contains(path), qPrintable(messages->messages[0]));
        // The list query is left closed after the failed print.
        QVERIFY(!program->dm->qryConvenios.isOpen());
        QVERIFY(closing().isVisible());

        // Once the file is there, the next print loads it.
        SuiteBuilder::writeReportProject(suite->root());
        // With the file written now, the next print loads it and runs, and raises no new message.
        QTest::mouseClick(closing().btn1, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QCOMPARE(messages->messages.size(), 1);
    }
};

// Creates the application object the widgets need and runs every private slot as a test, with
// init() before each one and cleanup() after it.
QTEST_MAIN(TstPeriod)
#include "tst_period.moc"
