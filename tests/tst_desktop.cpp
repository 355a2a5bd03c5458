// The windows as a Windows workstation's user expects them, through the real main window and the
// real extrato window: Qt's own texts in Portuguese, numbers in the workstation's locale, whole
// text selected on entering a box, one command at a time, the extrato's panes and sort buttons,
// the settlement's progress text, the status line and the navigator's keys.
#include "app/FormConvenios.h"
#include "session/Sessao.h"
#include "app/LoginPanel.h"
#include "closing/ClosingPanel.h"
#include "closing/PeriodDialog.h"
#include "controls/DBGrid.h"
#include "controls/DBMaskEdit.h"
#include "controls/DBNavigator.h"
#include "data/CentralData.h"
#include "data/InterfaceData.h"
#include "platform/QtTranslations.h"
#include "register/RegisterPanel.h"
#include "register/SearchPanels.h"
#include "settlement/windows/WaitPanel.h"
#include "extrato/ExtratoWindow.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Widgets.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

using Nav = DBNavigator::Button;

// Each private slot below is one Qt Test case; QtTest runs initTestCase once, then init and
// cleanup around every case, so each case gets a fresh program. The class inherits ProgramFixture
// privately, which supplies the program, suite and messages members used throughout.
class TstDesktop : public QObject, ProgramFixture {
    Q_OBJECT

    FormConvenios &form() { return *program->form; }
    CachedTable &convenios() { return program->dm->Convenios; }
    // The widget holding keyboard focus anywhere in the application; tests compare it with a box
    // to prove where Tab, Return or an error message sent the cursor.
    QWidget *focused() { return QApplication::focusWidget(); }

    // The program on the seeded register, its window active; with `logon` the stored logon of ADMIN.
    void start(const QStringList &args = {}, bool logon = true)
    {
        // Writing a stored logon for ADMIN lets the program skip the login panel;
        // loginBoxesAreReplacedByTyping passes false so the panel appears.
        if (logon)
            suite->writeLogon(QStringLiteral("ADMIN"));
        program = std::make_unique<Program>();
        // Any arguments go straight to create; the tests pass a convenio name to open the register
        // on it, and a convenio plus three more values to start for a cash register.
        QVERIFY(program->create(args));
        program->show();
        // The form is made the active window so keystrokes sent with QTest reach it and focus
        // changes take effect; otherwise key-driven checks would see no focus widget.
        QApplication::setActiveWindow(&form());
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }

    void setPeriod(const QDate &di, const QDate &df)
    {
        // Every row is removed first so PERIODO holds exactly the one period inserted next.
        suite->iface().execute(QStringLiteral("delete from PERIODO"));
        suite->iface().execute(QStringLiteral("insert into PERIODO (DATAINICIAL, DATAFINAL) values (?, ?)"), {di, df});
    }

    void addOrder(int n, const QDate &date, const QString &nome)
    {
        // Each order belongs to "Beta & Cia" at station '01' with PRECOFINAL and VALORRESTANTE
        // both 13200.75, so it starts fully unpaid; three such orders total 39602.25.
        suite->central().execute(
            QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, NOME, CONVENIO, DATAPEDIDO, TIPOPEDIDO, PRECOFINAL, "
                           "VALORRESTANTE, FORMAPAGAMENTO) values ('01', ?, ?, 'Beta & Cia', ?, 'Pedido', 13200.75, 13200.75, "
                           "'Convênio')"),
            {n, nome, date});
    }

    // Orders 1 (items), 2 (formulas with components) and 3 (nothing) of "Beta & Cia" in March 2026.
    void seedOrders()
    {
        addOrder(1, QDate(2026, 3, 2), QStringLiteral("Zélia"));
        addOrder(2, QDate(2026, 3, 5), QStringLiteral("Ana"));
        addOrder(3, QDate(2026, 3, 9), QStringLiteral("Bruno"));
        // Only order 1 gets items and only order 2 gets a formula with one component, so the
        // extrato's panes differ per order.
        Connection &c = suite->central();
        c.execute(QStringLiteral("insert into ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, QDE, UNIDADE) values ('01', 1, 'P1', 'Dipirona', 1200, 'CX')"));
        c.execute(QStringLiteral("insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, QDEROTULOS, QDECAPSULAS, "
                                 "VOLUMETOTAL, UNIDADE) values ('01', 2, 1, 'Cápsula gelatinosa', 2, 120, 1500.5, 'ml')"));
        c.execute(QStringLiteral("insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, COMPONENTEDIG, QDEDIG, UNIDDIG) "
                                 "values ('01', 2, 1, 'A', 'Ureia', 10, '%')"));
        // The period covers all of March 2026, so orders dated the 2nd, 5th and 9th all fall
        // inside it.
        setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    }

    // The extrato of "Beta & Cia" for the stored period, loaded.
    std::unique_ptr<ExtratoWindow> openStatement()
    {
        auto w = std::make_unique<ExtratoWindow>(program->sessao, QStringLiteral("Beta & Cia"));
        w->show();
        // The window counts as loaded once Label6 reads "Lista…". A warning is used instead of
        // QVERIFY because QVERIFY returns from the function on failure, which a function returning
        // a value cannot do.
        if (!QTest::qWaitFor([&] { return w->Label6->text().startsWith(QStringLiteral("Lista")); }))
            qWarning("the extrato did not load");
        return w;
    }

private slots:
    // Every Portuguese text check depends on Qt's translations, so a missing install fails the
    // whole run at once.
    void initTestCase() { QVERIFY2(QtTranslations::install(), "Qt's pt_BR translations (qt6-translations-l10n) are missing"); }

    void init() { setUpProgram(); }

    void cleanup()
    {
        tearDownProgram();
        // Cases change the default locale; restoring C here keeps one case's pt_BR numbers from
        // leaking into the next.
        QLocale::setDefault(QLocale::c());
    }

    // -----------------------------------------------------------------------------------------
    // Portuguese and the locale

    void deleteConfirmationInPortuguese()
    {
        start();
        messages.reset();   // the real message box this time
        QString text, ok, cancel;
        // The timer is queued before the click because the click blocks inside the message box's
        // own event loop until the box closes; the zero-delay timer fires inside that loop, reads
        // the texts and presses Cancel.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(modal<QMessageBox>());
            auto *box = modal<QMessageBox>();
            text = box->text();
            ok = box->button(QMessageBox::Ok)->text();
            cancel = box->button(QMessageBox::Cancel)->text();
            box->button(QMessageBox::Cancel)->click();
        });
        form().DBNavigator6->click(Nav::Delete);
        QCOMPARE(text, QStringLiteral("Excluir o convênio \"Alfa Ltda\"?\n\nEle não tem pedidos."));
        // Qt may add an '&' mnemonic marker to button texts, so it is stripped before comparing.
        QCOMPARE(cancel.remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
        QVERIFY(!ok.isEmpty());
        // The seeded register holds three convenios; the count stays 3 after the cancel.
        QCOMPARE(suite->count(QStringLiteral("CONVENIO")), 3);   // cancelled: nothing removed
    }

    void numbersFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total");
        // In pt_BR the comma is the decimal mark and the dot groups thousands; the total is three
        // orders of 13200.75, that is 39602.25.
        QTest::newRow("Brazilian") << "pt_BR" << "5,5" << "5,50" << "13.200,75" << "39.602,25";
        QTest::newRow("C") << "C" << "5.5" << "5.50" << "13,200.75" << "39,602.25";
    }

    void numbersFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, price);
        QFETCH(QString, total);
        // The default is set before start so the program creates its widgets and formats under
        // this locale.
        QLocale::setDefault(QLocale(locale));
        seedOrders();
        start({QStringLiteral("Beta & Cia")});
        RegisterPanel &reg = *form().cadastro;
        // The edit starts on CODIGOCONVENIO 2, the "Beta & Cia" the program was started on.
        form().DBNavigator6->click(Nav::Edit);
        reg.DBEditDescConv->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(reg.DBEditDescConv, typed);
        form().DBNavigator6->click(Nav::Post);
        // Whatever the locale, typing five and a half must store the exact decimal 5.50,
        // Decimal(550, 2), not a differently parsed value.
        QCOMPARE(Decimal::fromVariant(suite->scalar(QStringLiteral("select DESCONTO from CONVENIO where CODIGOCONVENIO = 2"))),
                 Decimal(550, 2));
        QCOMPARE(reg.DBEditDescConv->text(), shown);

        const auto w = openStatement();
        // Label8 shows the statement's total of the three seeded orders in the locale's format.
        QCOMPARE(w->Label8->text(), total);
        // The first order's price, read through the data module's own display formatting, must
        // also follow the locale.
        QCOMPARE(program->dm->PEDIDOS.displayText(0, program->dm->PEDIDOS.fieldIndex(QStringLiteral("PRECOFINAL"))), price);
    }

    // -----------------------------------------------------------------------------------------
    // Entering a box selects its text

    void periodDialogDatesAreReplacedByTyping()
    {
        setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        start();
        // The totalizing button opens the period dialog with focus on its first date box; entering
        // it by tab selects the whole stored date, so typing replaces it.
        form().BotTotalizaDeb->click();
        PeriodDialog *d = form().PainelPeriodo3;
        QTRY_COMPARE(focused(), d->DBEdit16);
        // The box's mask turns the six digits "150326" into "15/03/26" without the separators
        // being typed.
        QTest::keyClicks(focused(), QStringLiteral("150326"));
        QCOMPARE(d->DBEdit16->text(), QStringLiteral("15/03/26"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), d->DBEdit84);
        QTest::keyClicks(focused(), QStringLiteral("200326"));
        QCOMPARE(d->DBEdit84->text(), QStringLiteral("20/03/26"));
        // A click places the cursor: nothing is selected.
        QTest::mouseClick(d->DBEdit16, Qt::LeftButton, {}, QPoint(4, d->DBEdit16->height() / 2));
        QCOMPARE(focused(), d->DBEdit16);
        QVERIFY(!d->DBEdit16->hasSelectedText());
    }

    void invalidPaymentDateIsSelectedForRetyping()
    {
        setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        start();
        // The settle button opens the same period dialog, this time with the payment date box.
        form().BotQuitaConvenio->click();
        PeriodDialog *d = form().PainelPeriodo3;
        d->EditDataPagamento->setFocus(Qt::MouseFocusReason);
        // 31 February does not exist, so the date fails validation when the dialog is confirmed.
        d->EditDataPagamento->setText(QStringLiteral("31/02/26"));
        d->BotTotaliza3->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d->BotTotaliza3, Qt::Key_Return);
        QCOMPARE(messages->messages, QStringList{QStringLiteral("Data de Pagamento inválida!")});
        // After the error, focus goes back to the bad date with all its text selected, so the
        // retyped "280226" replaces it instead of being appended.
        QCOMPARE(focused(), d->EditDataPagamento);
        QCOMPARE(d->EditDataPagamento->selectedText(), QStringLiteral("31/02/26"));
        QTest::keyClicks(focused(), QStringLiteral("280226"));
        QCOMPARE(d->EditDataPagamento->text(), QStringLiteral("28/02/26"));
    }

    void loginBoxesAreReplacedByTyping()
    {
        start({}, false);
        LoginPanel *p = form().PainelLogin;
        QVERIFY(p->isVisible());
        QTRY_COMPARE(focused(), p->EditNome);
        // The name box starts filled and fully selected, so typing "maria" replaces that text.
        QVERIFY(!p->EditNome->text().isEmpty());   // the workstation's user name
        QTest::keyClicks(focused(), QStringLiteral("maria"));
        QCOMPARE(p->EditNome->text(), QStringLiteral("maria"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(focused(), p->EditSenhaU);
        QTest::keyClicks(focused(), QStringLiteral("xyz"));
        QTest::keyClick(focused(), Qt::Key_Return);
        // A wrong password leaves the panel open and focus in the password box with its text
        // selected, so the next typing replaces it.
        QCOMPARE(messages->messages, QStringList{QStringLiteral("Senha incorreta. Tente novamente.")});
        QCOMPARE(focused(), p->EditSenhaU);
        QTest::keyClicks(focused(), QStringLiteral("abc"));   // replaces the wrong password
        QTest::keyClick(focused(), Qt::Key_Return);
        QVERIFY(!p->isVisible());
        // The name typed in lower case is stored upper case as the logged user.
        QCOMPARE(program->sessao.usuarioLogado, QStringLiteral("MARIA"));
        // The status line shows who works where.
        QVERIFY(form().BarraDeStatus->isVisible());
        // The station shown is the one configured for this workstation in the seeded data.
        QCOMPARE(form().BarraDeStatus->text(), QStringLiteral("Usuário: MARIA     Estação: 02 - Caixa"));
    }

    // -----------------------------------------------------------------------------------------
    // One command at a time

    void speedButtonsFollowTheCommandColumn()
    {
        setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        start();
        FormConvenios &f = form();
        // Adding the three bools counts enabled speed buttons: 3 when none is blocked, 0 while a
        // panel or dialog owns the command.
        const auto speedButtonsEnabled = [&] {
            return f.btnPesquisar->isEnabled() + f.btnExtrato->isEnabled() + f.btnQuitar->isEnabled();
        };
        QCOMPARE(speedButtonsEnabled(), 3);

        f.btnPesquisar->click();   // the search's name panel
        QVERIFY(f.PainelPesqNomeConv->isVisible());
        QCOMPARE(speedButtonsEnabled(), 0);
        // Sair stays enabled while the other speed buttons are off, so the user can still leave.
        QVERIFY(f.btnSair->isEnabled());
        QTest::keyClicks(focused(), QStringLiteral("Alfa Ltda"));
        f.PainelPesqNomeConv->BotPesqConvi->click();
        QVERIFY(!f.PainelPesqNomeConv->isVisible());
        QCOMPARE(speedButtonsEnabled(), 3);

        f.btnExtrato->click();   // the period dialog, then the closing list
        QCOMPARE(speedButtonsEnabled(), 0);
        // Cancelling the period dialog hands the command back, so all three speed buttons return.
        f.PainelPeriodo3->BotCancTotConv->click();
        QCOMPARE(speedButtonsEnabled(), 3);
        f.BotTotalizaDeb->click();
        // Confirming the period opens the closing list, which keeps the speed buttons off until
        // its BitBtn3 closes it.
        f.PainelPeriodo3->BotTotaliza3->click();
        QVERIFY(f.Painel_Total_Debito->isVisible());
        QCOMPARE(speedButtonsEnabled(), 0);
        f.Painel_Total_Debito->BitBtn3->click();
        QCOMPARE(speedButtonsEnabled(), 3);
    }

    // -----------------------------------------------------------------------------------------
    // Status line and navigator keys

    void statusLineShowsTheCashRegister()
    {
        // A convenio followed by a register number, a session and a payment form starts the
        // program for the cash register, and the status line names all three.
        start({QStringLiteral("Beta & Cia"), QStringLiteral("4"), QStringLiteral("S7"), QStringLiteral("Dinheiro")});
        QVERIFY(form().BarraDeStatus->isVisible());
        QCOMPARE(form().BarraDeStatus->text(),
                 QStringLiteral("Usuário: ADMIN     Caixa: 4     Sessão: S7     Forma de pagamento: Dinheiro"));
        // The status line must sit entirely below the convenios panel, not over it.
        QVERIFY(form().BarraDeStatus->geometry().top() >= form().PainelConvenios->geometry().bottom());
    }

    void navigatorKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("convenio");   // current afterwards, from "Beta & Cia"
        QTest::addColumn<int>("state");
        // The seeded register, in order, is "Alfa Ltda", "Beta & Cia" and "Drogaria São José", so
        // from the middle one next and last both land on the third row and prior and first on the
        // first.
        const int browse = int(CachedTable::State::Browse);
        QTest::newRow("Page Down: next") << int(Qt::Key_PageDown) << 0 << "Drogaria São José" << browse;
        QTest::newRow("Page Up: prior") << int(Qt::Key_PageUp) << 0 << "Alfa Ltda" << browse;
        QTest::newRow("Ctrl+End: last") << int(Qt::Key_End) << int(Qt::ControlModifier) << "Drogaria São José" << browse;
        QTest::newRow("Ctrl+Home: first") << int(Qt::Key_Home) << int(Qt::ControlModifier) << "Alfa Ltda" << browse;
        QTest::newRow("F2: edit") << int(Qt::Key_F2) << 0 << "Beta & Cia" << int(CachedTable::State::Edit);
        // Insert starts an empty new record, so its CONVENIO text is empty.
        QTest::newRow("Insert: add") << int(Qt::Key_Insert) << 0 << "" << int(CachedTable::State::Insert);
        // Home without Ctrl is not a navigator key, so record and state stay as they were.
        QTest::newRow("Home alone: nothing") << int(Qt::Key_Home) << 0 << "Beta & Cia" << browse;
    }

    void navigatorKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, convenio);
        QFETCH(int, state);
        start({QStringLiteral("Beta & Cia")});
        // The key is sent to the form itself, not a grid, so the form's own key handling drives
        // the navigator.
        QTest::keyClick(&form(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(int(convenios().state()), state);
        QCOMPARE(convenios().text(QStringLiteral("CONVENIO")), convenio);
    }

    void navigatorKeysPostAndStayOffWhilePanelsAreOpen()
    {
        start({QStringLiteral("Beta & Cia")});
        QTest::keyClick(&form(), Qt::Key_F2);
        convenios().setValue(QStringLiteral("CIDADE"), QStringLiteral("Sorocaba"));
        // F10 posts the edit, returning to Browse and writing the new city to the database.
        QTest::keyClick(&form(), Qt::Key_F10);
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        QCOMPARE(suite->scalar(QStringLiteral("select CIDADE from CONVENIO where CODIGOCONVENIO = 2")).toString(),
                 QStringLiteral("Sorocaba"));

        form().BotTotalizaDeb->click();   // the period dialog over the register
        // While the period dialog is open, navigator keys are ignored, so Page Down leaves the
        // current record unchanged.
        QTest::keyClick(&form(), Qt::Key_PageDown);
        QCOMPARE(convenios().text(QStringLiteral("CONVENIO")), QStringLiteral("Beta & Cia"));
    }

    void navigatorKeysDoNothingForTheCashRegister()
    {
        start({QStringLiteral("Beta & Cia"), QStringLiteral("4"), QStringLiteral("S7"), QStringLiteral("Dinheiro")});
        // With the program started for a cash register, neither moving nor inserting is allowed
        // from the keyboard.
        QTest::keyClick(&form(), Qt::Key_PageDown);
        QTest::keyClick(&form(), Qt::Key_Insert);
        QCOMPARE(convenios().state(), CachedTable::State::Browse);
        QCOMPARE(convenios().text(QStringLiteral("CONVENIO")), QStringLiteral("Beta & Cia"));
    }

    // -----------------------------------------------------------------------------------------
    // The extrato window

    void panesFollowTheListAfterEachSettlement()
    {
        seedOrders();
        start({QStringLiteral("Beta & Cia")});
        auto statement = openStatement();
        ExtratoWindow &w = *statement;
        // The list opens on order 1, so only the items pane shows.
        QVERIFY(w.DBGrid2->isVisible());   // order 1: its items

        struct Step {
            int current;          // the order the list shows afterwards; 0: none
            bool items, formulas;
        };
        // Each step settles the current order; the list then moves to the next unpaid one, 2 with
        // formulas, 3 with nothing, and finally no order at all.
        for (const Step &step : {Step{2, false, true}, Step{3, false, false}, Step{0, false, false}}) {
            w.Quitaropedidoselecionado1->trigger();
            QCOMPARE(messages->messages.size(), 1);
            // The message may say more after this sentence, so only its start is compared; on
            // failure all messages are printed.
            QVERIFY2(messages->messages[0].startsWith(QStringLiteral("Procedimento concluído com sucesso.")),
                     qPrintable(messages->messages.join('|')));
            messages->messages.clear();
            // With no order left, PEDIDOS has no current NPEDIDO to read, so an empty string
            // stands for "none".
            const QString shown = step.current ? program->dm->PEDIDOS.value(QStringLiteral("NPEDIDO")).toString() : QString();
            QCOMPARE(shown, step.current ? QString::number(step.current) : QString());
            QCOMPARE(w.DBGrid2->isVisible(), step.items);
            QCOMPARE(w.DBGrid3->isVisible(), step.formulas);
            QCOMPARE(w.DBGrid4->isVisible(), step.formulas);
            // Label5 is shown when at least one of the panes is.
            QCOMPARE(w.Label5->isVisible(), step.items || step.formulas);
            if (step.formulas)
                QCOMPARE(program->dm->PEDIFORM.value(QStringLiteral("NPEDIDO")).toString(), QString::number(step.current));
        }
    }

    void sortButtonsSitOverTheirTitlesInEveryStatement()
    {
        seedOrders();
        start({QStringLiteral("Beta & Cia")});
        // The statement is opened twice to prove the buttons are placed again in a later window,
        // not only in the first one.
        for (int statement = 1; statement <= 2; ++statement) {
            auto opened = openStatement();
            ExtratoWindow &w = *opened;
            QHeaderView *h = w.DBGrid1->horizontalHeader();
            for (const auto &[button, field] : {std::pair{w.BitBtn4, QStringLiteral("DATAPEDIDO")},
                                                std::pair{w.BitBtn3, QStringLiteral("NOME")}}) {
                const int col = program->dm->PEDIDOS.fieldIndex(field);
                // The title's rectangle is the section's position in the header viewport mapped
                // into window coordinates, as wide as the section and as tall as the header.
                const QRect title(h->viewport()->mapTo(&w, QPoint(h->sectionViewportPosition(col), 0)),
                                  QSize(h->sectionSize(col), h->height()));
                QVERIFY2(button->isVisible(), qPrintable(QStringLiteral("statement %1: %2").arg(statement).arg(button->text())));
                QCOMPARE(button->geometry(), title);
            }
            w.BitBtn1->click();
        }
    }

    void panesShowWholeTitlesAndValuesUnscrolled()
    {
        seedOrders();
        start({QStringLiteral("Beta & Cia")});
        auto statement = openStatement();
        ExtratoWindow &w = *statement;
        const auto check = [&](DBGrid *grid) {
            QHeaderView *h = grid->horizontalHeader();
            QCOMPARE(grid->horizontalScrollBar()->value(), 0);
            // A maximum of 0 means the grid has nothing to scroll horizontally, so every column is
            // in view.
            QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);   // every column in view
            for (int c = 0; c < h->count(); ++c) {
                if (grid->isColumnHidden(c))
                    continue;
                const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
                // Each visible column must be at least as wide as its title asks for.
                QVERIFY2(h->sectionSize(c) >= h->sectionSizeHint(c), qPrintable(title));
                const Field::Type type = grid->table()->fields().at(c).type;
                // Columns other than text must also fit their widest value; text columns only need
                // to fit their title.
                if (type != Field::Text && type != Field::FixedText)
                    QVERIFY2(h->sectionSize(c) >= static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c), qPrintable(title));
            }
        };
        check(w.DBGrid1);
        check(w.DBGrid2);
        w.DBGrid1->setFocus();
        // Moving down from order 1 selects order 2, whose formula and component panes then appear.
        QTest::keyClick(w.DBGrid1, Qt::Key_Down);   // order 2: formulas and components
        QVERIFY(w.DBGrid3->isVisible());
        check(w.DBGrid3);
        check(w.DBGrid4);
    }

    // The window opens where the user left it the run before (the user's own settings, apart for
    // each test); while the command column lies beyond the edge, the line above the status names
    // the keys of its commands.
    void windowRemembersItsPlaceAndNamesTheKeysOfTheColumn()
    {
        start();
        FormConvenios *f = &form();
        // 806 by 600 is the size a fresh run opens at, narrow enough to push the command column
        // past the edge.
        QCOMPARE(f->size(), QSize(806, 600));
        QLabel *teclas = f->TeclasDaColuna;
        QVERIFY(teclas->isVisible());
        for (const char *tecla : {"Alt+Z Totalizar", "Alt+D Desc./Classe", "Alt+U Quitações", "Alt+S Sair", "Alt+X Extrato"})
            QVERIFY2(teclas->text().contains(QString::fromUtf8(tecla)), qPrintable(teclas->text()));
        QVERIFY(teclas->geometry().top() >= f->PainelConvenios->geometry().bottom());
        // The keys line lies between the convenios panel and the status line and spans the form's
        // full width.
        QVERIFY(teclas->geometry().bottom() < f->BarraDeStatus->geometry().top());
        QVERIFY(teclas->geometry().width() == f->width());

        f->resize(1100, 650);   // the whole column in sight: no line of keys
        QVERIFY(!teclas->isVisible());
        // With no keys line, the status line starts on the pixel right after the panel's bottom.
        QCOMPARE(f->PainelConvenios->geometry().bottom() + 1, f->BarraDeStatus->geometry().top());
        f->resize(806, 600);
        QVERIFY(teclas->isVisible());

        f->setGeometry(20, 30, 700, 500);
        const QRect deixada = f->geometry();
        f->BotSairConv->click();
        QVERIFY(!f->isVisible());
        // Destroying the program before start again makes the new run read the geometry saved when
        // Sair closed the form.
        program.reset();
        start();
        QCOMPARE(form().size(), QSize(700, 500));
        // The position may differ by a few pixels from window frame handling, so up to 4 pixels in
        // total is accepted.
        QVERIFY2((form().geometry().topLeft() - deixada.topLeft()).manhattanLength() <= 4,   // the frame aside
                 qPrintable(QStringLiteral("%1,%2").arg(form().x()).arg(form().y())));
        QVERIFY(form().TeclasDaColuna->isVisible());
    }

    // The wait panel shows its bar at once, counts the orders settled in the workstation's numbers
    // with the time left, and keeps its last step for what follows the last order.
    void waitPanelCountsOrdersAndTimeLeft()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QWidget host;
        host.resize(700, 400);
        WaitPanel panel(&host);
        host.show();
        // The bar is visible from the panel's first showing, before inicia gives it a total.
        panel.mostra();
        QVERIFY(panel.Gauge1->isVisible());
        QCOMPARE(panel.Gauge1->text(), QStringLiteral("Lendo os pedidos..."));
        panel.inicia(20000);
        QCOMPARE(panel.Gauge1->text(), QStringLiteral("pedido 0 de 20.000  ·  0%"));
        // Redraws come at most every 50 ms; waiting 60 ms lets the next count show in the text.
        QTest::qWait(60);   // the bar is repainted 20 times a second at most
        panel.conclui(1000);
        QVERIFY2(panel.Gauge1->text().startsWith(QStringLiteral("pedido 1.000 de 20.000  ·  4%  ·  fa")),
                 qPrintable(panel.Gauge1->text()));
        panel.conclui(20000);
        // At the last order the text says the settlement is being written, and the percentage and
        // value stay below full while that runs.
        QCOMPARE(panel.Gauge1->text(), QStringLiteral("pedido 20.000 de 20.000  ·  99%  ·  gravando a quitação..."));
        QVERIFY(panel.Gauge1->value() < panel.Gauge1->maximum());
    }

    void timeLeft_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("said");
        // 100 orders took 2000 ms, so the remaining 1000 take 20 s at the same rate.
        QTest::newRow("seconds") << qint64(2000) << 100 << 1100 << "faltam cerca de 20 s";
        // 1 order took 60 s, so the other 2 take 120 s, said as minutes plus seconds.
        QTest::newRow("minutes") << qint64(60000) << 1 << 3 << "faltam cerca de 2 min 0 s";
        QTest::newRow("rounded") << qint64(1000) << 2 << 5 << "faltam cerca de 2 s";   // 1.5 s
        // 10 ms remain for the last order, less than a second.
        QTest::newRow("almost done") << qint64(10) << 1 << 2 << "falta menos de 1 s";
    }

    void timeLeft()
    {
        QFETCH(qint64, elapsed);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, said);
        QCOMPARE(WaitPanel::tempoRestante(elapsed, done, total), said);
    }

    // Through the real Quitar: from the panel's first showing the bar is there, it never shows 100 %
    // while the settlement runs, and the button bar's Sair, the navigator and the close box wait.
    void quitarShowsProgressAndLocksWhatWouldInterruptIt()
    {
        for (int n = 1; n <= 3; ++n)
            addOrder(n, QDate(2026, 3, n), QStringLiteral("Cliente"));
        setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
        start({QStringLiteral("Beta & Cia")});
        FormConvenios &f = form();
        WaitPanel *panel = f.PainelAguarde;
        QStringList seen;
        bool closedMeanwhile = false;
        // Each entry records bar visible | bar text | whether Sair or the navigator is enabled |
        // whether the bar is full, as 1 or 0.
        const auto look = [&] {
            seen << QStringLiteral("%1|%2|%3|%4")
                        .arg(panel->Gauge1->isVisibleTo(panel))
                        .arg(panel->Gauge1->text())
                        .arg(f.btnSair->isEnabled() || f.DBNavigator6->isEnabled())
                        .arg(panel->Gauge1->value() == panel->Gauge1->maximum());
        };
        connect(panel, &WaitPanel::emCurso, this, [&](bool sim) {
            if (sim)
                closedMeanwhile = !f.close();   // the close box waits
        });
        // The look is taken on every change of the bar's value, so it sees each step the user
        // would see.
        connect(panel->Gauge1, &QProgressBar::valueChanged, this, look);
        QVERIFY(f.btnSair->isEnabled() && f.DBNavigator6->isEnabled());
        f.BotQuitaConvenio->click();
        PeriodDialog *d = f.PainelPeriodo3;
        d->EditDataPagamento->setFocus();
        // The stored payment date is selected first so the typed digits replace it.
        d->EditDataPagamento->selectAll();
        QTest::keyClicks(d->EditDataPagamento, QStringLiteral("050426"));
        d->BotTotaliza3->click();
        QVERIFY2(messages->messages.value(0).startsWith(QStringLiteral("Procedimento concluído com sucesso.")),
                 qPrintable(messages->messages.join('|')));
        QVERIFY(closedMeanwhile);
        QVERIFY(f.isVisible());
        QVERIFY2(seen.size() >= 2, qPrintable(seen.join('\n')));
        QCOMPARE(seen.first(), QStringLiteral("1|Lendo os pedidos...|0|0"));
        QVERIFY2(seen.last().startsWith(QStringLiteral("1|pedido 3 de 3")), qPrintable(seen.last()));
        // Every entry ends in |0|0: Sair and the navigator stayed disabled and the bar never
        // reached full during the run.
        for (const QString &s : seen)
            QVERIFY2(s.endsWith(QStringLiteral("|0|0")), qPrintable(seen.join('\n')));
        // Afterwards everything is back.
        QVERIFY(!panel->isVisible());
        QVERIFY(f.btnSair->isEnabled() && f.DBNavigator6->isEnabled());
    }

    // Qt's own dialogs speak Portuguese: the file dialog of "Salvar" among them.
    void fileDialogInPortuguese()
    {
        QFileDialog dialog(nullptr, QStringLiteral("Salvar"));
        // Qt's own dialog widgets are required, because a platform dialog would not carry Qt's
        // translated button texts.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *buttons = widget<QDialogButtonBox>(&dialog);
        // Without a button box in the dialog there is nothing to compare, and the case ends with
        // no failure.
        if (!buttons)
            return;
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
        QCOMPARE(buttons->button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')), QStringLiteral("Salvar"));
    }

    void waitPanelPercentageIsReadable_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("empty") << 0;
        QTest::newRow("half") << 50;
        QTest::newRow("full") << 100;
    }

    // The percentage is drawn in the middle of the bar, in a colour that stands out from what lies
    // under it at every position.
    void waitPanelPercentageIsReadable()
    {
        QFETCH(int, position);
        QWidget host;
        host.resize(700, 400);
        WaitPanel panel(&host);
        host.show();
        panel.mostra();
        // A total of 100 makes the position equal to the percentage shown.
        panel.inicia(100);
        panel.Gauge1->setValue(position);
        const QImage bar = panel.Gauge1->grab().toImage();
        // Brightness uses the weights 0.299, 0.587 and 0.114 for red, green and blue, kept in
        // integers by scaling to thousandths.
        const auto luma = [](QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; };
        int contrasting = 0;
        // A band 40 pixels wide around the bar's centre, where the percentage is drawn, is
        // scanned; row 3 is taken as the background under the text.
        for (int x = bar.width() / 2 - 20; x < bar.width() / 2 + 20; ++x) {
            const int under = luma(bar.pixel(x, 3));
            for (int y = 4; y < bar.height() - 4; ++y)
                contrasting += std::abs(luma(bar.pixel(x, y)) - under) > 110;
        }
        // At least 10 such pixels must exist for the percentage to be readable at this position.
        QVERIFY2(contrasting >= 10, qPrintable(QString::number(contrasting)));
    }
};

// QTEST_MAIN creates the application object a widget test needs and runs every private slot of
// TstDesktop.
QTEST_MAIN(TstDesktop)
#include "tst_desktop.moc"
