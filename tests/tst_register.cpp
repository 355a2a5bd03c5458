// The convênio register and its search, driven offscreen through the real main window: navigator
// clicks, typing, Enter, focus changes; the database is read afterwards through a separate
// connection.
#include "app/FormConvenios.h"
#include "session/Sessao.h"
#include "app/ProgramEntry.h"
#include "controls/DBGrid.h"
#include "controls/DBNavigator.h"
#include "data/CentralData.h"
#include "data/StatementLog.h"
#include "platform/Messages.h"
#include "register/RegisterPanel.h"
#include "register/SearchPanels.h"
#include "tests/support/ProgramFixture.h"

#include <QHeaderView>
#include <QWindow>
#include <QScopeGuard>
#include <QtTest>

#include <cmath>

using Nav = DBNavigator::Button;

// Drives the convênio register window as a user would and then checks its state. init builds the
// fixture for every test function and data row, and start() shows the program with its form
// active. The helpers send mouse and key input to whichever widget has the focus. Each test reads
// its results from four places: the cached table through convenios(), the widgets, the fixture's
// message stub (messages, confirmations, answer), and the database through suite. StatementLog is
// cleared just before an action so that only the statements that action issued are checked. The
// seeded register holds Alfa Ltda (code 1, Campinas, Empresa), Beta & Cia (2) and Drogaria São
// José (7).
class TstRegister : public QObject, ProgramFixture {
    Q_OBJECT


    FormConvenios &form() { return *program->form; }
    RegisterPanel &reg() { return *program->form->cadastro; }
    SearchNamePanel &namePanel() { return *program->form->PainelPesqNomeConv; }
    SearchListPanel &listPanel() { return *program->form->PainelPesqConv; }
    CachedTable &convenios() { return program->dm->Convenios; }
    // Reads the CONVENIO column of the table's current row, so checks can name the convênio the
    // register stands on without caring about its row number.
    QString current() { return convenios().text(QStringLiteral("CONVENIO")); }

    // The program started on the seeded register with the stored logon, its window active.
    void start()
    {
        // The logon has to be written before the Program exists, so that its creation starts with
        // it.
        suite->writeLogon(QStringLiteral("ADMIN"));
        program = std::make_unique<Program>();
        // A failing QVERIFY inside this helper only returns from start(). The calling test is
        // already marked failed but goes on running against a half-started program.
        QVERIFY(program->create({}));
        program->show();
        // Both ways of activating are used and then the activation is awaited. The tests that
        // follow rely on an active form for focus and key delivery.
        form().activateWindow();
        QApplication::setActiveWindow(&form());
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        // The register panel must be the visible page, because every test starts from it.
        QVERIFY(form().PainelConvenios->isVisible());
    }

    // Clicks the centre of the navigator button named by the enum.
    void click(Nav button) { QTest::mouseClick(form().DBNavigator6->button(button), Qt::LeftButton); }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Puts the focus into a control as a click on it would.
    void enter(QWidget *w)
    {
        // MouseFocusReason makes the control react as it would to a click. QTRY_VERIFY keeps
        // polling the event loop until the focus arrives or its timeout ends.
        w->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w->hasFocus());
    }
    // Can be null when no widget of the application holds the focus.
    QWidget *focused() { return QApplication::focusWidget(); }
    // Types into the focused control, key by key (accented letters as the keys that give them).
    void type(const QString &text)
    {
        // Each character is sent to whatever holds the focus at that moment, so a control that
        // moves the focus, for example on Enter, changes where later keys land.
        for (const QChar ch : text) {
            // ASCII characters go as ordinary key clicks that carry their character.
            if (ch.unicode() < 128) {
                QTest::keyClick(focused(), ch.toLatin1());
            } else {
                // The key code is the upper-case code point and the event text is the character
                // itself. For example, 'á' is sent as key 0xC1 with text "á", which is how a
                // keyboard reports an accented letter.
                const auto key = Qt::Key(ch.toUpper().unicode());
                QTest::sendKeyEvent(QTest::Press, focused(), key, QString(ch), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, focused(), key, QString(ch), Qt::NoModifier);
            }
        }
    }
    // Sent to the focused widget. A modifier such as Control is held for this one key only.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focused(), key, mods); }
    void replaceText(const QString &text)
    {
        // Ctrl+A selects the whole text, so the typing that follows replaces it rather than adding
        // to it.
        press(Qt::Key_A, Qt::ControlModifier);
        type(text);
    }

    // Another window of the program takes the focus and gives it back, as when a message box closes.
    void reactivate()
    {
        // A plain top-level widget of the same application. It is destroyed at the end of the
        // scope, after the form is active again.
        QWidget other;
        other.show();
        // Switching away and back gives the form a deactivation and then an activation, which the
        // tests use to count category reads and to see the fields become disabled.
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(other.isActiveWindow());
        QApplication::setActiveWindow(&form());
        QTRY_VERIFY(form().isActiveWindow());
    }

    // True when at least one field is enabled. So !fieldsEnabled() means every field is disabled,
    // and a true result does not mean all of them are enabled.
    bool fieldsEnabled()
    {
        bool any = false;
        for (QWidget *w : reg().campos())
            any = any || w->isEnabled();
        return any;
    }

    // True only when all five command buttons are enabled. A false result means at least one is
    // disabled.
    bool commandButtonsEnabled()
    {
        for (QPushButton *b : {form().BotSairConv, form().BitBtn2, form().BotQuitaConvenio, form().BotTotalizaDeb,
                               form().BotPesqConvenio})
            if (!b->isEnabled())
                return false;
        return true;
    }

    QVariant stored(const QString &column, int code)
    {
        // Column and code are placed straight into the SQL text. The read goes to the database,
        // not to the cached rows, so it sees only what was actually written.
        return suite->scalar(QStringLiteral("select %1 from CONVENIO where CODIGOCONVENIO = %2").arg(column).arg(code));
    }

    // Types a name into the search's name box and confirms with Enter twice: once to go on to
    // "&Localizar", once to press it.
    void search(const QString &name)
    {
        // Opening the name panel must have left the focus in its name box.
        QVERIFY(namePanel().EditPesqConv->hasFocus());
        replaceText(name);
        press(Qt::Key_Return);
        // The first Enter does not search. It moves the focus on to the Localizar button, and the
        // second Enter presses it.
        QVERIFY(namePanel().BotPesqConvi->hasFocus());
        press(Qt::Key_Return);
    }

private slots:
    void init()
    {
        // Runs before every test function and every data row. Each test expects to start from the
        // seeded three convênios.
        setUpProgram();
    }

    // Runs after every test function and data row, failed ones included.
    void cleanup() { tearDownProgram(); }

    // -----------------------------------------------------------------------------------------
    // Adding, changing, removing

    void newConvenioGetsTheNextFreeCode_data()
    {
        QTest::addColumn<bool>("emptyTable");
        // An insert made after start-up exists only in the database and not in the register's
        // loaded rows.
        QTest::addColumn<int>("storedElsewhere");   // a code stored by another workstation after the start; 0: none
        QTest::addColumn<int>("code");
        // With no rows at all the first code is 1.
        QTest::newRow("empty table") << true << 0 << 1;
        // The seeded codes are 1, 2 and 7, so the next is one above the highest (8), not the first
        // gap (3).
        QTest::newRow("codes 1, 2 and 7") << false << 0 << 8;
        // Code 20 is stored after start-up, so 21 shows that the next code comes from the database
        // at insert time, not from the rows loaded at start.
        QTest::newRow("code 20 stored by another workstation") << false << 20 << 21;
    }

    void newConvenioGetsTheNextFreeCode()
    {
        QFETCH(bool, emptyTable);
        QFETCH(int, storedElsewhere);
        QFETCH(int, code);
        // The delete runs before start, so the register opens with no rows.
        if (emptyTable)
            suite->exec(QStringLiteral("delete from CONVENIO"));
        start();
        if (storedElsewhere)
            suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (%1, 'Outra Estação')")
                            .arg(storedElsewhere));
        QVERIFY(!fieldsEnabled());
        // Cleared here so that the statement check below sees only what the Insert button issued.
        StatementLog::clear();

        click(Nav::Insert);
        QCOMPARE(convenios().state(), CachedTable::State::Insert);
        // The statement text must match exactly, letter case included.
        QVERIFY(StatementLog::texts().contains(
            QStringLiteral("Select First 1 CodigoConvenio from Convenio order by CodigoConvenio DESC")));
        // DBEdit2 is the code box, and it shows the new code as soon as the insert begins.
        QCOMPARE(reg().DBEdit2->text(), QString::number(code));
        QVERIFY(reg().DBEditConvenio->hasFocus());
        for (QWidget *w : reg().campos())
            QVERIFY(w->isEnabled());

        // A name with an apostrophe is stored like any other.
        type(QStringLiteral("Farmácia D'Ávila"));
        click(Nav::Post);
        // On failure, every captured message is printed.
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->messages.join('\n')));
        QCOMPARE(stored(QStringLiteral("CONVENIO"), code).toString(), QStringLiteral("Farmácia D'Ávila"));
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        QCOMPARE(current(), QStringLiteral("Farmácia D'Ávila"));
        // Once posted, the register is back in browse mode with its fields disabled.
        QVERIFY(!fieldsEnabled());
    }

    // A new convênio with the name of another is refused: orders are linked by name, so the closing
    // totals would count each other's orders.
    void nameOfAnotherConvenioIsRefused()
    {
        start();
        // Stored after start-up, this name exists only in the database. The second round therefore
        // shows that the duplicate check reaches the database and not just the loaded rows.
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (50, 'Gama Outra Estação')"));
        for (const QString &nome : {QStringLiteral("Beta & Cia"), QStringLiteral("Gama Outra Estação")}) {
            click(Nav::Insert);
            type(nome);
            click(Nav::Post);
            // Each round checks the last message, so a message left from the first round does not
            // hide a missing one in the second.
            QCOMPARE(messages->messages.last(), RegisterPanel::MensagemNomeRepetido);
            QCOMPARE(convenios().state(), CachedTable::State::Insert);
            // Still exactly one row with that name, so the refused post wrote nothing.
            QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CONVENIO = '%1'").arg(nome)), 1);
            // Cancel brings the table back to browse mode for the next round.
            click(Nav::Cancel);
        }
        // The three seeded rows plus the one stored at code 50.
        QCOMPARE(suite->count(QStringLiteral("CONVENIO")), 4);
    }

    void codeTakenByAnotherWorkstationBeforeThePost()
    {
        start();
        click(Nav::Insert);
        // The seeded highest code is 7, so the new row is given 8 before any other workstation
        // acts.
        QCOMPARE(reg().DBEdit2->text(), QStringLiteral("8"));
        // Code 8 is taken between the moment the code was given and the post, so the post itself
        // has to fail in the database.
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (8, 'Outra Estação')"));
        type(QStringLiteral("Gama"));
        click(Nav::Post);

        // The database's refusal reaches the user; the typed convênio is being inserted again, not
        // left in the register as if it were stored.
        QCOMPARE(messages->messages.size(), 1);
        // The primary-key constraint's name must appear in the database error shown to the user.
        QVERIFY2(messages->messages[0].contains(QStringLiteral("PK_CONVENIO")), qPrintable(messages->messages[0]));
        QVERIFY2(messages->messages[0].endsWith(QStringLiteral("continua na tela para ser corrigido e gravado, ou cancelado.")),
                 qPrintable(messages->messages[0]));
        QCOMPARE(stored(QStringLiteral("CONVENIO"), 8).toString(), QStringLiteral("Outra Estação"));
        QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CONVENIO = 'Gama'")), 0);
        QCOMPARE(convenios().state(), CachedTable::State::Insert);
        QCOMPARE(reg().DBEditConvenio->text(), QStringLiteral("Gama"));
        // The refused row is not left queued for writing, so a later post or move cannot write it
        // unnoticed.
        QVERIFY(!convenios().hasPendingUpdates());

        // Cancelled, it leaves nothing behind: the next insert takes the next free code and is stored.
        click(Nav::Cancel);
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        click(Nav::Insert);
        // Code 8 is now taken in the database, so the next insert is given 9.
        QCOMPARE(reg().DBEdit2->text(), QStringLiteral("9"));
        type(QStringLiteral("Gama"));
        click(Nav::Post);
        // Still one message in total, so the successful post added none.
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(stored(QStringLiteral("CONVENIO"), 9).toString(), QStringLiteral("Gama"));
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
    }

    void codeAlreadyInTheRegisterIsRefusedAndTheRowStaysPending()
    {
        start();
        // Another workstation removed code 7 and stored code 6: the next code, 7, is still in this
        // register's rows.
        suite->exec(QStringLiteral("delete from CONVENIO where CODIGOCONVENIO = 7"));
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (6, 'Seis')"));
        click(Nav::Insert);
        QCOMPARE(reg().DBEdit2->text(), QStringLiteral("7"));
        type(QStringLiteral("Gama"));
        click(Nav::Post);

        // The refusal comes from the register's own rows, with its own fixed message, before the
        // database is reached.
        QCOMPARE(messages->messages, QStringList{QStringLiteral("Já existe um convênio com este Código.")});
        QCOMPARE(convenios().state(), CachedTable::State::Insert);
        QCOMPARE(reg().DBEditConvenio->text(), QStringLiteral("Gama"));
        // The message box closing reactivates the window, and activation disables the fields. The
        // row still stays in Insert.
        reactivate();   // the message box closed
        QVERIFY(!fieldsEnabled());
        QCOMPARE(convenios().state(), CachedTable::State::Insert);

        // Posting the same pending row again is refused the same way, giving a second message.
        click(Nav::Post);   // refused again, nothing written
        QCOMPARE(messages->messages.size(), 2);
        QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CONVENIO = 'Gama'")), 0);
        click(Nav::Cancel);
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        // Three cached rows, including the stale code 7, since nothing was stored and the register
        // was not reread.
        QCOMPARE(convenios().recordCount(), 3);
    }

    // The showing reads the categories; the activation that follows it at once does not read them
    // again (one read at start-up), each later activation does.
    void categoriesAreReadOnceAtStartUpAndAtEachLaterActivation()
    {
        // Counts logged statements that read from CATECONV.
        const auto leituras = [] { return StatementLog::textsContaining(QStringLiteral("from CATECONV")).size(); };
        // Cleared before start, so the reads made during start-up are counted.
        StatementLog::clear();
        start();
        // Showing and the activation that follows it together give a single read.
        QCOMPARE(leituras(), 1);
        reactivate();
        // A later activation adds one more read.
        QCOMPARE(leituras(), 2);
    }

    void activationDisablesTheFieldsAndThePendingEditStillPosts()
    {
        start();
        // The lists are filled after the register shows its first row: the boxes keep the row's values.
        QCOMPARE(reg().DBComboTipoConv->currentText(), QStringLiteral("Empresa"));
        click(Nav::Edit);
        enter(reg().DBComboTipoConv);
        // Typing into the category combo replaces its text.
        replaceText(QStringLiteral("Particular"));
        enter(reg().DBEditCidConv);
        replaceText(QStringLiteral("Sorocaba"));
        reactivate();   // also fills the category list again
        QVERIFY(!fieldsEnabled());
        QCOMPARE(convenios().state(), CachedTable::State::Edit);
        // The category typed during the edit survives the list being refilled on activation.
        QCOMPARE(reg().DBComboTipoConv->currentText(), QStringLiteral("Particular"));

        // The edit can still be posted after activation disabled the fields.
        click(Nav::Post);
        QCOMPARE(stored(QStringLiteral("CIDADE"), 1).toString(), QStringLiteral("Sorocaba"));
        QCOMPARE(stored(QStringLiteral("TIPO"), 1).toString(), QStringLiteral("Particular"));
        QVERIFY(messages->messages.isEmpty());
    }

    // Under pt_BR a point typed where a decimal is expected, and the keypad's decimal key, give the
    // comma; a percentage outside 0 to 100 is refused and the edit stays.
    void decimalsUnderBrazilianPortuguese_data()
    {
        QTest::addColumn<QString>("typed");   // "K" stands for the keypad's decimal key
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");  // empty: refused
        // Shown with the locale's comma, and stored as SQL text with two decimals.
        QTest::newRow("comma") << "1,5" << "1,5" << "1.50";
        QTest::newRow("point") << "1.5" << "1,5" << "1.50";
        QTest::newRow("keypad") << "2K5" << "2,5" << "2.50";
        // The first point becomes the comma and the second is dropped, so "1.5.2" shows "1,52".
        QTest::newRow("second point ignored") << "1.5.2" << "1,52" << "1.52";
        QTest::newRow("hundred") << "100" << "100" << "100.00";
        // Accepted in the box but refused at post, because 150 is above 100.
        QTest::newRow("above a hundred") << "150" << "150" << "";
    }
    void decimalsUnderBrazilianPortuguese()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // Captures the current default locale. The scope guard restores it when the function
        // returns, including an early return from a failed QCOMPARE, so later tests are not run
        // under pt_BR.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        start();
        // Read only for the rows that expect a refusal, so the value can be compared after the
        // post.
        const QVariant old = stored.isEmpty() ? this->stored(QStringLiteral("ACRESCPERC"), 1) : QVariant();
        click(Nav::Edit);
        enter(reg().DBEdit1);
        // The keys are sent one by one here instead of through type(), because 'K' must become the
        // keypad's decimal key.
        press(Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : typed) {
            // Key_Period with KeypadModifier is the keypad's decimal key.
            if (ch == QLatin1Char('K'))
                QTest::keyClick(focused(), Qt::Key_Period, Qt::KeypadModifier);
            else
                QTest::keyClick(focused(), ch.toLatin1());
        }
        QCOMPARE(reg().DBEdit1->text(), shown);
        click(Nav::Post);
        if (stored.isEmpty()) {
            QCOMPARE(messages->messages.size(), 1);
            // The refusal names the 0 to 100 range, and the row stays in Edit with the stored
            // value unchanged.
            QVERIFY2(messages->messages[0].contains(QStringLiteral("deve estar entre 0 e 100")), qPrintable(messages->messages[0]));
            QCOMPARE(convenios().state(), CachedTable::State::Edit);
            QCOMPARE(this->stored(QStringLiteral("ACRESCPERC"), 1), old);
        } else {
            QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->messages.join('\n')));
            // The stored value is turned into SQL text so that, for example, 1.5 compares as
            // "1.50".
            QCOMPARE(Decimal::fromVariant(this->stored(QStringLiteral("ACRESCPERC"), 1)).toSqlText(), stored);
        }
    }

    // Browse mode keeps the fields disabled, and their data readable: at least 4.5:1 against the box.
    void browseModeIsReadable()
    {
        start();
        const auto luminancia = [](const QColor &c) {
            // Linearises an sRGB channel given from 0 to 1. For example, 0.5 gives
            // ((0.5+0.055)/1.055)^2.4, about 0.214.
            const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            // The weighted sum gives the relative luminance, which runs from 0 for black to 1 for
            // white.
            return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
        };
        const auto contraste = [&](const QColor &a, const QColor &b) {
            const double la = luminancia(a), lb = luminancia(b);
            // The lighter colour's luminance plus 0.05, divided by the darker one's plus 0.05.
            // Black on white gives 1.05/0.05 = 21, and equal colours give 1.
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        // Stops the loop from passing when there are no fields at all.
        QVERIFY(!reg().campos().isEmpty());
        for (QWidget *campo : reg().campos()) {
            QVERIFY(!campo->isEnabled());
            const QPalette &p = campo->palette();
            // Uses the disabled colour group, because browse mode keeps the fields disabled.
            const double c = contraste(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base));
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(campo->objectName()).arg(c)));
        }
    }

    // Tab and Enter never reach a command the window does not show: Enter or Space there would run
    // it (Sair ends the program).
    void theFocusNeverLandsOnACommandOutOfSight()
    {
        start();
        enter(reg().DBEdit2);
        // Forty presses starting in the code box, Return on even steps and Tab on odd ones. This
        // walks the whole focus chain more than once under both keys.
        for (int i = 0; i < 40; ++i) {
            press(i % 2 ? Qt::Key_Tab : Qt::Key_Return);
            QWidget *f = focused();
            QVERIFY(f);
            // The focused widget's rectangle in form coordinates must lie inside the form. A
            // failure prints its name, its button text if it has one, and its position.
            const QRect onForm(f->mapTo(&form(), QPoint(0, 0)), f->size());
            const auto *b = qobject_cast<QAbstractButton *>(f);
            QVERIFY2(form().rect().contains(onForm),
                     qPrintable(QStringLiteral("%1 %2 at %3,%4").arg(f->objectName(), b ? b->text() : QString())
                                    .arg(onForm.x()).arg(onForm.y())));
        }
        // Still visible, so no press reached Sair.
        QVERIFY(form().isVisible());
        // Its Alt key still runs a command of the column.
        QCOMPARE(form().BotSairConv->focusPolicy(), Qt::NoFocus);
    }

    void returningFromAnotherApplicationKeepsTheEdit()
    {
        start();
        click(Nav::Edit);
        enter(reg().DBEditCidConv);
        replaceText(QStringLiteral("Sorocaba"));
        // Another application takes the focus (a window that is none of the program's) and the
        // user comes back.
        QWindow other;
        other.show();
        other.requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), &other);
        // Clears the application's active window before giving activation back to the form.
        QApplication::setActiveWindow(nullptr);
        form().activateWindow();
        QApplication::setActiveWindow(&form());
        QTRY_VERIFY(form().isActiveWindow());
        // Unlike reactivate(), coming back from outside leaves the fields enabled and the edit
        // open.
        QVERIFY(fieldsEnabled());
        QCOMPARE(convenios().state(), CachedTable::State::Edit);
        enter(reg().DBEditBairroConv);
        replaceText(QStringLiteral("Centro"));
        click(Nav::Post);
        QCOMPARE(stored(QStringLiteral("CIDADE"), 1).toString(), QStringLiteral("Sorocaba"));
        QCOMPARE(stored(QStringLiteral("BAIRRO"), 1).toString(), QStringLiteral("Centro"));
        QVERIFY(messages->messages.isEmpty());

        // A window of the program still counts as the program's own activation.
        click(Nav::Edit);
        // Switching through a window of the program still disables the fields.
        reactivate();
        QVERIFY(!fieldsEnabled());
        click(Nav::Cancel);
    }

    void textOutsideTheCodePageIsRefusedBeforeItIsKept()
    {
        start();
        click(Nav::Insert);
        QCOMPARE(reg().DBEdit2->text(), QStringLiteral("8"));
        // 'Ω' is sent through the accented-key path of type().
        type(QStringLiteral("Ωmega"));
        click(Nav::Post);
        QCOMPARE(messages->messages.size(), 1);
        // The refusal names the code page the text has to fit.
        QVERIFY2(messages->messages[0].contains(QStringLiteral("Windows-1252")), qPrintable(messages->messages[0]));
        // Still being typed, nothing waiting to be written: the user corrects it or gives it up.
        QCOMPARE(convenios().state(), CachedTable::State::Insert);
        QVERIFY(!convenios().hasPendingUpdates());
        click(Nav::Cancel);
        // The refused row was never kept, so the register still has three rows.
        QCOMPARE(convenios().recordCount(), 3);

        // The next convênio gets the same free code and is stored.
        click(Nav::Insert);
        // Nothing was stored, so the same free code 8 is given again.
        QCOMPARE(reg().DBEdit2->text(), QStringLiteral("8"));
        type(QStringLiteral("Omega"));
        click(Nav::Post);
        // Still the single earlier message, so the valid name passed.
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(stored(QStringLiteral("CONVENIO"), 8).toString(), QStringLiteral("Omega"));
        QVERIFY(!convenios().hasPendingUpdates());
    }

    void movingAwayPostsAChangedRowAndDropsAnUntouchedOne_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("typed");   // into the name box (inserting) or the city box (editing)
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("city");    // of code 1 afterwards
        // An untouched new row is dropped when the register moves away: three rows, and Alfa's
        // city unchanged.
        QTest::newRow("new row left untouched") << true << "" << 3 << "Campinas";
        QTest::newRow("new row with a name") << true << "Gama" << 4 << "Campinas";
        // A changed stored row is posted on the move, so Alfa's city becomes Sorocaba.
        QTest::newRow("stored row changed") << false << "Sorocaba" << 3 << "Sorocaba";
        QTest::newRow("stored row unchanged") << false << "" << 3 << "Campinas";
    }

    void movingAwayPostsAChangedRowAndDropsAnUntouchedOne()
    {
        QFETCH(bool, inserting);
        QFETCH(QString, typed);
        QFETCH(int, count);
        QFETCH(QString, city);
        start();
        // The register moves once before the edit begins.
        click(Nav::Next);   // on "Beta & Cia"
        click(Nav::Prior);  // back on "Alfa Ltda"
        click(inserting ? Nav::Insert : Nav::Edit);
        if (!typed.isEmpty()) {
            // When inserting, the name box already holds the focus after Insert, so only the edit
            // needs to enter the city box.
            if (!inserting)
                enter(reg().DBEditCidConv);
            replaceText(typed);
        }
        // Cleared so that only statements issued by the move are checked.
        StatementLog::clear();
        // Moving to the next row is what posts or drops the pending row.
        click(Nav::Next);
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        QCOMPARE(suite->count(QStringLiteral("CONVENIO")), count);
        QCOMPARE(stored(QStringLiteral("CIDADE"), 1).toString(), city);
        // The cached row count must agree with the database count.
        QCOMPARE(convenios().recordCount(), count);
        if (typed.isEmpty())
            QVERIFY(StatementLog::textsContaining(QStringLiteral("CONVENIO (")).isEmpty());
        QVERIFY(messages->messages.isEmpty());
    }

    // The delete question names the convênio and says how many orders carry its name (counted in
    // the database, whatever their state), in the workstation's locale.
    void deleteNamesTheConvenioAndItsOrders_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("orders");
        QTest::addColumn<QString>("said");
        // The sentence changes with the count: none, singular, plural.
        QTest::newRow("confirmed, no orders") << true << 0 << "Ele não tem pedidos.";
        QTest::newRow("refused, one order") << false << 1 << "Ele tem 1 pedido, que continua gravado com o nome deste convênio.";
        QTest::newRow("confirmed, two orders")
            << true << 2 << "Ele tem 2 pedidos, que continuam gravados com o nome deste convênio.";
    }

    void deleteNamesTheConvenioAndItsOrders()
    {
        QFETCH(bool, answer);
        QFETCH(int, orders);
        QFETCH(QString, said);
        // Orders 1 and 2 for Beta. Order 2 is marked paid and order 1 has no paid value, so the
        // count has to include both.
        for (int n = 1; n <= orders; ++n)
            suite->exec(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO, PAGO) "
                                       "values ('01', %1, 'Beta & Cia', '2026-03-02', 'Pedido', %2)")
                            .arg(n)
                            .arg(n == 2 ? QStringLiteral("'T'") : QStringLiteral("null")));
        // another convênio's order is not counted
        suite->exec(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, CONVENIO, DATAPEDIDO, TIPOPEDIDO) "
                                   "values ('01', 90, 'Alfa Ltda', '2026-03-02', 'Pedido')"));
        start();
        click(Nav::Next);
        QCOMPARE(current(), QStringLiteral("Beta & Cia"));
        // The message stub answers the confirmation with this value.
        messages->answer = answer;
        click(Nav::Delete);
        // Exactly one question is asked, with the name in quotes, a blank line, and the orders
        // sentence.
        QCOMPARE(messages->confirmations, QStringList{QStringLiteral("Excluir o convênio \"Beta & Cia\"?\n\n") + said});
        QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CODIGOCONVENIO = 2")), answer ? 0 : 1);
        QCOMPARE(convenios().recordCount(), answer ? 2 : 3);
        // After the delete the register stands on the row that followed Beta. After a refusal it
        // stays on Beta.
        QCOMPARE(current(), answer ? QStringLiteral("Drogaria São José") : QStringLiteral("Beta & Cia"));
    }

    // -----------------------------------------------------------------------------------------
    // The name-change guard

    void storedNameCannotBeChanged_data()
    {
        // Both ways of leaving the name must trigger the guard.
        QTest::addColumn<bool>("leaveTheBox");   // else: post while still in the name box
        QTest::newRow("name box left") << true;
        QTest::newRow("posted from the name box") << false;
    }

    void storedNameCannotBeChanged()
    {
        QFETCH(bool, leaveTheBox);
        start();
        click(Nav::Edit);
        enter(reg().DBEditCidConv);
        replaceText(QStringLiteral("Sorocaba"));
        enter(reg().DBEditConvenio);
        press(Qt::Key_End);
        // The name is changed by appending to the stored one, after the city was already changed
        // in the same edit.
        type(QStringLiteral(" S.A."));
        if (leaveTheBox)
            press(Qt::Key_Tab);
        else
            click(Nav::Post);

        // The whole edit is dropped, not only the name.
        QCOMPARE(messages->messages, QStringList{RegisterPanel::MensagemNomeChave});
        // The message has no final period.
        QVERIFY(!RegisterPanel::MensagemNomeChave.endsWith(QLatin1Char('.')));
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        QCOMPARE(reg().DBEditConvenio->text(), QStringLiteral("Alfa Ltda"));
        QCOMPARE(reg().DBEditCidConv->text(), QStringLiteral("Campinas"));
        QCOMPARE(stored(QStringLiteral("CONVENIO"), 1).toString(), QStringLiteral("Alfa Ltda"));
        // The city change was not written either.
        QCOMPARE(stored(QStringLiteral("CIDADE"), 1).toString(), QStringLiteral("Campinas"));
        QVERIFY(!fieldsEnabled());

        // Leaving the box with the name as it was passes.
        click(Nav::Edit);
        enter(reg().DBEditConvenio);
        // The name is left unchanged by pressing Tab, so no message is added and the post goes
        // through.
        press(Qt::Key_Tab);
        click(Nav::Post);
        QCOMPARE(messages->messages.size(), 1);
    }

    void newNameTypedTwiceIsGuarded()
    {
        start();
        click(Nav::Insert);
        type(QStringLiteral("Gama"));
        // Leaving the box after the first name passes without any message.
        press(Qt::Key_Tab);   // the first name passes
        QVERIFY(messages->messages.isEmpty());
        enter(reg().DBEditConvenio);
        press(Qt::Key_End);
        // A name that was already accepted during the insert is changed again, and that counts as
        // a name change.
        type(QStringLiteral("2"));
        press(Qt::Key_Tab);
        QCOMPARE(messages->messages, QStringList{RegisterPanel::MensagemNomeChave});
        // The whole insert is dropped: back in browse mode on Alfa, with no new row cached or
        // stored.
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        QCOMPARE(convenios().recordCount(), 3);
        QCOMPARE(suite->count(QStringLiteral("CONVENIO")), 3);
        QCOMPARE(current(), QStringLiteral("Alfa Ltda"));
    }

    // -----------------------------------------------------------------------------------------
    // Fields

    void emailBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaveTheBox");
        QTest::addColumn<QString>("result");   // shown after leaving, and stored
        // Only the ASCII capitals are lowered. 'É' stays upper case, so "ÉMPRESA" becomes
        // "Émpresa".
        QTest::newRow("capitals, box left") << "FULANO.SILVA@ÉMPRESA.COM.BR" << true << "fulano.silva@Émpresa.com.br";
        QTest::newRow("capitals, posted from the box") << "VENDAS@ALFA.COM" << false << "vendas@alfa.com";
        QTest::newRow("31st character refused")
            << "abcdefghij@klmnopqrstu.vwxyz.com.br" << true << "abcdefghij@klmnopqrstu.vwxyz.c";
    }

    void emailBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leaveTheBox);
        QFETCH(QString, result);
        start();
        click(Nav::Edit);
        enter(reg().DBEditEMail);
        type(typed);
        // When the box is left, the shown text is checked. When posting from the box, only the
        // stored value is.
        if (leaveTheBox) {
            press(Qt::Key_Tab);
            QCOMPARE(reg().DBEditEMail->text(), result);
        }
        click(Nav::Post);
        QCOMPARE(stored(QStringLiteral("E_MAIL"), 1).toString(), result);
    }

    void longerStoredEmailIsKeptWhole()
    {
        // The column holds 60 characters; only typing is limited to 30.
        const QString address = QStringLiteral("compras.departamento.central@alfaltda.com.br");
        // The address has 45 characters, more than can be typed but within the column.
        suite->exec(QStringLiteral("update CONVENIO set E_MAIL = '%1' where CODIGOCONVENIO = 1").arg(address));
        start();
        QCOMPARE(reg().DBEditEMail->text(), address);
        click(Nav::Edit);
        enter(reg().DBEditEMail);
        press(Qt::Key_End);
        // The text is already past the typing limit, so the extra character is refused and the
        // text stays whole.
        type(QStringLiteral("x"));
        QCOMPARE(reg().DBEditEMail->text(), address);
        enter(reg().DBEditCidConv);
        replaceText(QStringLiteral("Sorocaba"));
        click(Nav::Post);
        // Posting a change to another field stores the long address unchanged.
        QCOMPARE(stored(QStringLiteral("E_MAIL"), 1).toString(), address);
        QCOMPARE(stored(QStringLiteral("CIDADE"), 1).toString(), QStringLiteral("Sorocaba"));
    }

    void enterMovesToTheNextControl_data()
    {
        // The names below follow the order of campos(), so row i tests campos()[i].
        QTest::addColumn<int>("field");   // index in the tab order; -1: the code box
        QTest::newRow("DBEdit2 (code)") << -1;
        const char *names[] = {"DBEditConvenio", "DBComboTipoConv", "DBEdit106",        "DBEditEnderConv",
                               "DBEditBairroConv", "DBEditCidConv", "DBEditEstConv",    "DBEditCEPConv",
                               "DBEditFoneConv", "DBEditContatoConv", "DBEditObservacao", "DBCBFormaPagto",
                               "DBEditDescConv", "DBEdit1",         "DBRotaConv",       "DBEditVencConv",
                               "DBComboBox1 (stays)", "DBEditEMail"};
        // 18 rows, one for each entry of names, which must match the length of campos().
        for (int i = 0; i < 18; ++i)
            QTest::newRow(names[i]) << i;
    }

    void enterMovesToTheNextControl()
    {
        QFETCH(int, field);
        start();
        click(Nav::Insert);
        const QList<QWidget *> &campos = reg().campos();
        // The cast gives both branches of the ternary the same type.
        QWidget *w = field < 0 ? static_cast<QWidget *>(reg().DBEdit2) : campos[field];
        enter(w);
        // Text is typed into the remarks box so that the check below can show Enter moved on
        // without adding a line break.
        if (w == reg().DBEditObservacao)
            type(QStringLiteral("linha"));
        press(Qt::Key_Return);
        // DBComboBox1 keeps the focus on Enter.
        if (w == reg().DBComboBox1)
            QVERIFY(w->hasFocus());
        else if (field == campos.size() - 1)
            QVERIFY(!campos.contains(focused()) && !w->hasFocus());
        else
            QVERIFY2(campos[field + 1]->hasFocus(), focused() ? focused()->metaObject()->className() : "none");
        if (w == reg().DBEditObservacao)
            QCOMPARE(reg().DBEditObservacao->toPlainText(), QStringLiteral("linha"));
    }

    void remarksBoxIsTallWhileFocused()
    {
        start();
        click(Nav::Edit);
        // 21 pixels while unfocused, 200 while focused.
        QCOMPARE(reg().DBEditObservacao->height(), 21);
        enter(reg().DBEditObservacao);
        QCOMPARE(reg().DBEditObservacao->height(), 200);
        press(Qt::Key_Tab);
        // Tab leads from the remarks box to the payment-method combo.
        QVERIFY(reg().DBCBFormaPagto->hasFocus());
        QCOMPARE(reg().DBEditObservacao->height(), 21);
    }

    void categoryIsCutToTenCharacters_data()
    {
        QTest::addColumn<bool>("fromTheList");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        // "Funcionários" is 12 characters and is cut to the first 10, "Funcionári".
        QTest::newRow("chosen from the list") << true << "" << "Funcionári";
        QTest::newRow("typed") << false << "Cooperativa" << "Cooperativ";
    }

    void categoryIsCutToTenCharacters()
    {
        QFETCH(bool, fromTheList);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        start();
        click(Nav::Edit);
        enter(reg().DBComboTipoConv);
        if (fromTheList) {
            // count() presses of Down go at least to the last item, wherever the list starts.
            for (int i = 0; i < reg().DBComboTipoConv->count(); ++i)
                press(Qt::Key_Down);   // down to "Funcionários", the last category
        } else {
            replaceText(typed);
        }
        // Tab leaves the combo before the post.
        press(Qt::Key_Tab);
        click(Nav::Post);
        QCOMPARE(stored(QStringLiteral("TIPO"), 1).toString(), result);
    }

    void focusedBoxKeepsItsTextWhenAnotherColumnChanges()
    {
        start();
        click(Nav::Edit);
        enter(reg().DBEditCidConv);
        replaceText(QStringLiteral("Sorocaba"));
        // Changes another column directly in the table while the city box holds text that has not
        // been posted.
        convenios().setValue(QStringLiteral("CONTATO"), QStringLiteral("Maria"));
        // Refreshing the changed column does not overwrite the focused box.
        QCOMPARE(reg().DBEditCidConv->text(), QStringLiteral("Sorocaba"));
        QCOMPARE(reg().DBEditContatoConv->text(), QStringLiteral("Maria"));
        click(Nav::Post);
        QCOMPARE(stored(QStringLiteral("CIDADE"), 1).toString(), QStringLiteral("Sorocaba"));
        QCOMPARE(stored(QStringLiteral("CONTATO"), 1).toString(), QStringLiteral("Maria"));
    }

    // -----------------------------------------------------------------------------------------
    // Search

    void searchByName_data()
    {
        QTest::addColumn<bool>("unnamedStored");   // a convênio without a name is stored
        QTest::addColumn<QString>("startOn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("shown");
        const QString alfa = QStringLiteral("Alfa Ltda"), drogaria = QStringLiteral("Drogaria São José");
        QTest::newRow("exact name") << false << alfa << "Beta & Cia" << false << "Beta & Cia";
        QTest::newRow("exact name with an apostrophe") << false << alfa << "D'Ávila Farma" << false << "D'Ávila Farma";
        // A name that matches only when letter case is ignored opens the list, standing on Beta.
        QTest::newRow("other letter case") << false << alfa << "BETA & CIA" << true << "Beta & Cia";
        // the typed text carries into the list's filter, which lists only Beta: it is chosen
        QTest::newRow("other letter case, after every name") << false << alfa << "beta & cia" << true << "Beta & Cia";
        QTest::newRow("first letters") << false << alfa << "Dr" << true << drogaria;
        // "Bz" falls between Beta & Cia and D'Ávila Farma, so the list opens on D'Ávila Farma.
        QTest::newRow("between two names") << false << alfa << "Bz" << true << "D'Ávila Farma";
        // An empty box opens the list on the first name, Alfa Ltda.
        QTest::newRow("empty box") << false << drogaria << "" << true << alfa;
        // The unnamed row matches the empty text exactly, so no list opens and the register stands
        // on it.
        QTest::newRow("empty box, unnamed convênio stored") << true << drogaria << "" << false << "";
    }

    void searchByName()
    {
        QFETCH(bool, unnamedStored);
        QFETCH(QString, startOn);
        QFETCH(QString, typed);
        QFETCH(bool, list);
        QFETCH(QString, shown);
        // The doubled quote is the SQL escape for the apostrophe.
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (9, 'D''Ávila Farma')"));
        if (unnamedStored)
            suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO) values (30)"));
        start();
        // Puts the register on the starting convênio before the search opens.
        QVERIFY(convenios().locate(startOn));

        click(form().BotPesqConvenio);
        QVERIFY(namePanel().isVisible());
        // BotPesqConvenio opens the panel at this fixed geometry. btnPesquisar opens it elsewhere,
        // as the leaving test checks.
        QCOMPARE(namePanel().geometry(), QRect(108, 147, 336, 134));
        // The commands are disabled while the panel is open.
        QVERIFY(!commandButtonsEnabled());
        search(typed);

        QVERIFY(!namePanel().isVisible());
        QCOMPARE(listPanel().isVisible(), list);
        QCOMPARE(current(), shown);
        // The commands come back only when no list opens.
        QCOMPARE(commandButtonsEnabled(), !list);
        if (!list)
            return;
        QCOMPARE(listPanel().geometry(), QRect(8, 5, 769, 452));
        QVERIFY(listPanel().GradePesqConvenio->hasFocus());
        // The grid's current row is the register's.
        QCOMPARE(listPanel().GradePesqConvenio->currentIndex().row(), convenios().recNo());
    }

    void listPanelShowsItsColumns()
    {
        start();
        click(form().btnPesquisar);
        // "C" matches no name exactly, so the list opens.
        search(QStringLiteral("C"));
        DBGrid *grid = listPanel().GradePesqConvenio;
        // Each entry gives the field, its header and its width. A width of 0 means the width is
        // not checked.
        const QList<QPair<QString, QPair<QString, int>>> columns = {
            {"CONVENIO", {"Descrição", 327}}, {"CONTATO", {"CONTATO", 0}},
            {"REFERENCIA", {"Referência", 64}}, {"ROTA", {"ROTA", 64}}, {"CODIGOCONVENIO", {"Código", 64}}};
        int visible = 0;
        // Counts the table's columns that are not hidden in the grid. Exactly five must be
        // visible.
        for (int c = 0; c < convenios().columnCount(); ++c)
            visible += grid->isColumnHidden(c) ? 0 : 1;
        QCOMPARE(visible, 5);
        for (int i = 0; i < columns.size(); ++i) {
            const int logical = convenios().fieldIndex(columns[i].first);
            // The listed order is the visual order of the header.
            QCOMPARE(grid->horizontalHeader()->visualIndex(logical), i);
            QCOMPARE(convenios().headerData(logical, Qt::Horizontal).toString(), columns[i].second.first);
            if (columns[i].second.second)
                QCOMPARE(grid->columnWidth(logical), columns[i].second.second);
        }
        QVERIFY(grid->verticalHeader()->isVisible());
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(listPanel().Label403->text(), QStringLiteral("Tecle                para confirmar ou                para cancelar."));
        // The two buttons lie over the line's gaps.
        QVERIFY(listPanel().Label403->geometry().contains(listPanel().BotEnterPesqConv->geometry().center()));
        // The Enter button lies wholly to the left of the Esc button.
        QVERIFY(listPanel().BotEnterPesqConv->geometry().right() < listPanel().BotEscPesqConv->geometry().left());
    }

    void leavingTheList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Enter key") << "Enter key" << "Drogaria São José";
        // Only the Esc key goes back to the convênio that was current before the search. The Esc
        // button leaves the register on the row chosen in the list.
        QTest::newRow("Esc key") << "Esc key" << "Beta & Cia";
        QTest::newRow("Enter button") << "Enter button" << "Drogaria São José";
        QTest::newRow("Esc button") << "Esc button" << "Drogaria São José";
    }

    void leavingTheList()
    {
        QFETCH(QString, how);
        QFETCH(QString, shown);
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (9, 'D''Ávila Farma')"));
        start();
        // Moves to Beta, so that the Esc key has a different convênio to go back to.
        click(Nav::Next);   // "Beta & Cia" is current when the search starts
        click(form().btnPesquisar);
        // btnPesquisar opens the panel at this geometry, unlike BotPesqConvenio.
        QCOMPARE(namePanel().geometry(), QRect(211, 89, 345, 145));
        search(QStringLiteral("D"));
        // "D" lands on D'Ávila Farma, and Down then moves to the next listed row, which becomes
        // the register's current row.
        QCOMPARE(current(), QStringLiteral("D'Ávila Farma"));
        press(Qt::Key_Down);
        QCOMPARE(current(), QStringLiteral("Drogaria São José"));

        if (how == QLatin1String("Enter key"))
            press(Qt::Key_Return);
        else if (how == QLatin1String("Esc key"))
            press(Qt::Key_Escape);
        else
            click(how.startsWith(QLatin1String("Enter")) ? listPanel().BotEnterPesqConv : listPanel().BotEscPesqConv);
        QVERIFY(!listPanel().isVisible());
        QVERIFY(commandButtonsEnabled());
        QVERIFY(form().isVisible());
        QCOMPARE(current(), shown);
    }

    void escKeepsTheListWhenThePreviousConvenioIsGone()
    {
        start();
        // The new row is not given a name, and the search starts from it.
        click(Nav::Insert);   // a new row, never stored: its name is empty
        click(form().btnPesquisar);
        search(QStringLiteral("Zz"));
        // The untouched new row was dropped by the lookup; the list stands on the last name.
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        // The untouched new row is dropped before the lookup.
        QCOMPARE(convenios().recordCount(), 3);
        QCOMPARE(current(), QStringLiteral("Drogaria São José"));
        // The convênio of before no longer exists, so Esc keeps the list open with the commands
        // still disabled.
        press(Qt::Key_Escape);
        QVERIFY(listPanel().isVisible());
        QVERIFY(!commandButtonsEnabled());
        // Enter closes the list on the row it stands on, and nothing has been stored.
        press(Qt::Key_Return);
        QVERIFY(!listPanel().isVisible());
        QVERIFY(commandButtonsEnabled());
        QCOMPARE(suite->count(QStringLiteral("CONVENIO")), 3);
    }

    void searchStoresThePendingChangeFirst_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("changed convênio") << false;
        QTest::newRow("new convênio") << true;
    }

    void searchStoresThePendingChangeFirst()
    {
        QFETCH(bool, inserting);
        start();   // on "Alfa Ltda", where a new row is inserted
        click(inserting ? Nav::Insert : Nav::Edit);
        if (!inserting)
            enter(reg().DBEditCidConv);
        // When inserting, the name box holds the focus after Insert. When editing, the city box
        // was entered first.
        replaceText(inserting ? QStringLiteral("Gama") : QStringLiteral("Sorocaba"));
        // Opening the search posts the pending change before it looks up anything.
        click(form().BotPesqConvenio);
        search(QStringLiteral("Beta & Cia"));
        QVERIFY(!listPanel().isVisible());
        QCOMPARE(current(), QStringLiteral("Beta & Cia"));
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        if (inserting)
            QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CONVENIO = 'Gama'")), 1);
        else
            QCOMPARE(stored(QStringLiteral("CIDADE"), 1).toString(), QStringLiteral("Sorocaba"));
    }

    void secondSearchShowsTheFirstTextAndLeavingTheBoxGoesToLocalizar()
    {
        start();
        click(form().BotPesqConvenio);
        search(QStringLiteral("Beta & Cia"));
        QVERIFY(!namePanel().isVisible());

        click(form().btnPesquisar);
        // The panel keeps the previous search text and opens with the focus in the box.
        QCOMPARE(namePanel().EditPesqConv->text(), QStringLiteral("Beta & Cia"));
        QVERIFY(namePanel().EditPesqConv->hasFocus());
        // Backtab from the box goes to Localizar, and Enter there searches again.
        press(Qt::Key_Backtab);
        QVERIFY(namePanel().BotPesqConvi->hasFocus());
        press(Qt::Key_Return);
        QVERIFY(!namePanel().isVisible());
        QCOMPARE(current(), QStringLiteral("Beta & Cia"));
    }

    // The name panel is left without searching by Esc, wherever its focus is, or by "Cancelar":
    // the register stays where it was, the commands come back, the typed text stays for next time.
    void namePanelCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc in the name box") << "Esc in the box";
        QTest::newRow("Esc on Localizar") << "Esc on Localizar";
        QTest::newRow("Cancelar") << "Cancelar";
    }

    void namePanelCancels()
    {
        QFETCH(QString, how);
        start();
        click(Nav::Next);
        click(form().BotPesqConvenio);
        // Opening the panel put the focus in its name box, so this types there.
        replaceText(QStringLiteral("Drogaria São José"));
        if (how == QLatin1String("Cancelar")) {
            click(namePanel().BotCancPesqConv);
        } else {
            // Return moves the focus to Localizar first, so Esc is pressed with Localizar focused.
            if (how == QLatin1String("Esc on Localizar"))
                press(Qt::Key_Return);
            press(Qt::Key_Escape);
        }
        QVERIFY(!namePanel().isVisible());
        QVERIFY(!listPanel().isVisible());
        QVERIFY(commandButtonsEnabled());
        QVERIFY(form().isVisible());   // Esc did not reach Sair
        QCOMPARE(current(), QStringLiteral("Beta & Cia"));
        // If anything holds the focus, it must be a visible widget.
        if (QWidget *w = focused())
            QVERIFY(w->isVisible());
        click(form().btnPesquisar);
        // The cancelled text is still in the box the next time the panel opens.
        QCOMPARE(namePanel().EditPesqConv->text(), QStringLiteral("Drogaria São José"));
    }

    // What was typed in the name panel narrows the list that opens, and stays in its filter box to
    // be refined; a text no convênio holds opens the whole list at the nearest name. The code the
    // filter also finds is shown in the list.
    void typedNameCarriesIntoTheFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("shown");
        const QString joao = QStringLiteral("Drogaria São João"), jose = QStringLiteral("Drogaria São José");
        QTest::newRow("first letters") << "Drog" << "Drog" << QStringList{jose, joao} << jose;
        // "sao" matches both names, accents ignored.
        QTest::newRow("inside the names") << "sao" << "sao" << QStringList{jose, joao} << joao;   // the nearest, after every name
        QTest::newRow("nearest not listed") << "Alfa Ltda " << "Alfa Ltda " << QStringList{QStringLiteral("Alfa Ltda")}
                                            << "Alfa Ltda";
        // The filter also matches the code, here 12.
        QTest::newRow("code") << "12" << "12" << QStringList{joao} << joao;
        // When nothing holds the text, the filter box is left empty and the whole list is shown.
        QTest::newRow("nothing holds it") << "Bz" << ""
                                          << QStringList{QStringLiteral("Alfa Ltda"), QStringLiteral("Beta & Cia"), jose, joao}
                                          << jose;
    }

    void typedNameCarriesIntoTheFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QStringList, listed);
        QFETCH(QString, shown);
        // Code 12 adds a second "Drogaria São" name.
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (12, 'Drogaria São João')"));
        start();
        click(form().btnPesquisar);
        search(typed);
        QVERIFY(listPanel().isVisible());
        QCOMPARE(listPanel().EditFiltroConv->text(), filter);
        DBGrid *grid = listPanel().GradePesqConvenio;
        // Collects the names of the rows the grid does not hide, in the register's row order.
        QStringList names;
        for (int r = 0; r < convenios().recordCount(); ++r)
            if (!grid->isRowHidden(r))
                names << convenios().valueAt(r, QStringLiteral("CONVENIO")).toString();
        QCOMPARE(names, listed);
        QCOMPARE(current(), shown);
        QVERIFY(grid->hasFocus());
        // The code column is visible, and the grid shows the current row's code.
        const int codigo = convenios().fieldIndex(QStringLiteral("CODIGOCONVENIO"));
        QVERIFY(!grid->isColumnHidden(codigo));
        QCOMPARE(grid->model()->data(grid->model()->index(convenios().recNo(), codigo)).toString(),
                 convenios().text(QStringLiteral("CODIGOCONVENIO")));
    }

    // The filter box of the list: what is typed, case and accents aside, anywhere in the name, the
    // code or the reference; letters typed in the list go to the box; Enter chooses the row shown.
    void filterNarrowsTheList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        const QString joao = QStringLiteral("Drogaria São João"), jose = QStringLiteral("Drogaria São José");
        QTest::newRow("accents and case ignored") << "sao joao" << QStringList{joao};
        QTest::newRow("upper case, part of the name") << "DROGARIA" << QStringList{jose, joao};
        QTest::newRow("accented letter typed plain") << "ebano" << QStringList{QStringLiteral("Transportadora Ébano")};
        QTest::newRow("inside the name") << "& c" << QStringList{QStringLiteral("Beta & Cia")};
        QTest::newRow("code") << "12" << QStringList{joao};
        // Matches the references set below, "Sul" on Alfa and "REDE SUL" on Drogaria São José.
        QTest::newRow("reference") << "sul" << QStringList{QStringLiteral("Alfa Ltda"), jose};
        QTest::newRow("nothing found") << "xyz" << QStringList{};
    }

    void filterNarrowsTheList()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        // João gets the reference CENTRO. Ébano gives an accented initial letter for the
        // plain-letter row.
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO, REFERENCIA) values (12, 'Drogaria São João', 'CENTRO')"));
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (30, 'Transportadora Ébano')"));
        suite->exec(QStringLiteral("update CONVENIO set REFERENCIA = 'Sul' where CODIGOCONVENIO = 1"));
        suite->exec(QStringLiteral("update CONVENIO set REFERENCIA = 'REDE SUL' where CODIGOCONVENIO = 7"));
        start();
        click(form().BotPesqConvenio);
        // "Zz" matches nothing, so the whole list opens on the last name with the grid focused.
        search(QStringLiteral("Zz"));   // the list, on the last name
        DBGrid *grid = listPanel().GradePesqConvenio;
        QVERIFY(grid->hasFocus());
        // Typing while the grid holds the focus sends the letters to the filter box, which then
        // takes the focus.
        type(typed);
        QCOMPARE(listPanel().EditFiltroConv->text(), typed);
        QVERIFY(listPanel().EditFiltroConv->hasFocus());

        QStringList shown;
        for (int r = 0; r < convenios().recordCount(); ++r)
            if (!grid->isRowHidden(r))
                shown << convenios().valueAt(r, QStringLiteral("CONVENIO")).toString();
        QCOMPARE(shown, listed);
        // The "nothing found" label is shown exactly when no row is listed.
        QCOMPARE(listPanel().LabelNenhum->isVisible(), listed.isEmpty());

        press(Qt::Key_Return);
        if (listed.isEmpty()) {
            // Nothing to choose: the list stays; Esc goes back to the convênio of before.
            QVERIFY(listPanel().isVisible());
            press(Qt::Key_Escape);
            // Alfa was current when the search began, so Esc returns to it.
            QCOMPARE(current(), QStringLiteral("Alfa Ltda"));
        } else {
            // Enter chooses the first listed row.
            QCOMPARE(current(), listed.first());
        }
        QVERIFY(!listPanel().isVisible());
        QVERIFY(commandButtonsEnabled());
    }

    void filterBoxMovesOverTheListedRows()
    {
        suite->exec(QStringLiteral("update CONVENIO set REFERENCIA = 'Sul' where CODIGOCONVENIO = 1"));
        suite->exec(QStringLiteral("update CONVENIO set REFERENCIA = 'REDE SUL' where CODIGOCONVENIO = 7"));
        start();
        click(form().BotPesqConvenio);
        search(QStringLiteral("B"));
        QCOMPARE(current(), QStringLiteral("Beta & Cia"));
        QCOMPARE(listPanel().EditFiltroConv->text(), QStringLiteral("B"));
        enter(listPanel().EditFiltroConv);
        // Replacing the filter hides the current row, so the current row moves to the first row
        // still listed.
        replaceText(QStringLiteral("sul"));   // Beta is no longer listed: the first listed row is chosen
        QCOMPARE(current(), QStringLiteral("Alfa Ltda"));
        // Down skips the hidden row and goes to the next listed one.
        press(Qt::Key_Down);            // over the hidden Beta
        QCOMPARE(current(), QStringLiteral("Drogaria São José"));
        QCOMPARE(listPanel().GradePesqConvenio->currentIndex().row(), convenios().recNo());
        // Clearing the box lists everything again, still on the chosen row.
        press(Qt::Key_A, Qt::ControlModifier);
        // Select all and Backspace empty the filter box.
        press(Qt::Key_Backspace);
        for (int r = 0; r < convenios().recordCount(); ++r)
            QVERIFY(!listPanel().GradePesqConvenio->isRowHidden(r));
        QCOMPARE(current(), QStringLiteral("Drogaria São José"));

        // A new search starts with what is typed then, not with the old filter.
        press(Qt::Key_Return);
        click(form().BotPesqConvenio);
        // "Z" matches nothing, so the filter starts empty and the "nothing found" label is hidden.
        search(QStringLiteral("Z"));
        QVERIFY(listPanel().EditFiltroConv->text().isEmpty());
        QVERIFY(!listPanel().LabelNenhum->isVisible());
    }

    void ctrlDeleteInTheList_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirmed") << true;
        QTest::newRow("refused") << false;
    }

    void ctrlDeleteInTheList()
    {
        QFETCH(bool, answer);
        start();
        click(form().BotPesqConvenio);
        search(QStringLiteral("B"));
        QCOMPARE(current(), QStringLiteral("Beta & Cia"));
        messages->answer = answer;
        // Ctrl+Delete in the list asks the same question as the navigator's delete.
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(messages->confirmations,
                 QStringList{QStringLiteral("Excluir o convênio \"Beta & Cia\"?\n\nEle não tem pedidos.")});
        QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CODIGOCONVENIO = 2")), answer ? 0 : 1);
        QCOMPARE(convenios().recordCount(), answer ? 2 : 3);
        // The list stays open after the answer, and its current row stays in step with the
        // register.
        QVERIFY(listPanel().isVisible());
        QCOMPARE(listPanel().GradePesqConvenio->currentIndex().row(), convenios().recNo());
    }
};

// Creates the application and runs every private slot, with each _data function feeding its test.
QTEST_MAIN(TstRegister)
#include "tst_register.moc"
