// Start-up and the main window, driven offscreen on a fresh fixture suite: the command line, the
// stored logon, the lists, closing, the client-library and database-path rules.
#include "session/Configuracao.h"
#include "app/FormConvenios.h"
#include "session/Sessao.h"
#include "app/LoginPanel.h"
#include "app/ProgramEntry.h"
#include "controls/DBNavigator.h"
#include "data/CentralData.h"
#include "data/InterfaceData.h"
#include "platform/Messages.h"
#include "platform/ProcessStart.h"
#include "platform/UserName.h"
#include "register/RegisterPanel.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Widgets.h"

#include <QMessageBox>
#include <QProcess>
#include "data/CachedTable.h"

#include <QtTest>

// Test class that takes program, suite, messages, setUpProgram and tearDownProgram from
// ProgramFixture. Every slot gets a fresh fixture suite from init, and cleanup destroys its
// program and suite again.
class TstStartup : public QObject, ProgramFixture {
    Q_OBJECT

    QList<QPair<QString, QStringList>> started;

    // Reference to the main window. It is valid only between start and the next reset of program.
    FormConvenios &form() { return *program->form; }

    // Builds a new Program on these command-line arguments and shows it. Creation has to succeed
    // before show is called; a failed create stops the helper at the QVERIFY.
    void start(const QStringList &args = {})
    {
        program = std::make_unique<Program>();
        QVERIFY(program->create(args));
        program->show();
    }

    // Name of the convênio the data module's Convenios table currently stands on, read from its
    // CONVENIO field.
    QString current() { return program->dm->Convenios.text(QStringLiteral("CONVENIO")); }

private slots:
    // The recorder lambda captures this, and clearing started first keeps launches from an earlier
    // slot out of the counts.
    void init()
    {
        setUpProgram();
        started.clear();
        ProcessStart::setRecorder([this](const QString &p, const QStringList &a) { started << qMakePair(p, a); });
    }

    void cleanup()
    {
        program.reset();   // closing may start a program: the recorder still takes it
        // The recorder goes only after the program is destroyed, and before tearDownProgram, so
        // the lambda holding this never outlives the test object.
        ProcessStart::setRecorder(nullptr);
        tearDownProgram();
    }

    // The fixture holds three convênios, and Alfa Ltda is the one shown when no argument is given.
    // One argument selects a stored name, or reports it and stays on Alfa Ltda. An empty second
    // argument makes a missing name be stored as a new convênio (3 rows become 4). Four arguments
    // also disable the navigator.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("navigatorEnabled");
        QTest::addColumn<int>("convenios");
        const QString notFound = QStringLiteral("Convênio \"Gama\" não encontrado.");
        QTest::newRow("none") << QStringList{} << "Alfa Ltda" << "" << true << 3;
        QTest::newRow("one found") << QStringList{"Drogaria São José"} << "Drogaria São José" << "" << true << 3;
        QTest::newRow("one not found") << QStringList{"Gama"} << "Alfa Ltda" << notFound << true << 3;
        QTest::newRow("two, second empty") << QStringList{"Gama", ""} << "Gama" << "" << true << 4;
        QTest::newRow("two, second given") << QStringList{"Beta & Cia", "3"} << "Beta & Cia" << "" << true << 3;
        QTest::newRow("four, cash register")
            << QStringList{"Beta & Cia", "3", "S12", "Dinheiro"} << "Beta & Cia" << "" << false << 3;
        QTest::newRow("four, not found") << QStringList{"Gama", "3", "S12", "Dinheiro"} << "Alfa Ltda" << notFound
                                         << false << 3;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QFETCH(bool, navigatorEnabled);
        QFETCH(int, convenios);
        start(args);
        QCOMPARE(current(), shown);
        // QList::value(0) yields an empty QString when nothing was shown, so an empty expected
        // message means that no message appeared at all.
        QCOMPARE(messages->messages.value(0), message);
        QCOMPARE(form().DBNavigator6->isEnabled(), navigatorEnabled);
        QCOMPARE(suite->count(QStringLiteral("CONVENIO")), convenios);
        // Only the row that stores Gama ends with four convênios, so only that row checks the
        // stored code and category.
        if (convenios == 4) {
            // The new convênio got the next code and the category "Particular", and is stored.
            QCOMPARE(suite->scalar(QStringLiteral("select CODIGOCONVENIO from CONVENIO where CONVENIO = 'Gama'")).toInt(), 8);
            QCOMPARE(suite->scalar(QStringLiteral("select TIPO from CONVENIO where CONVENIO = 'Gama'")).toString(),
                     QStringLiteral("Particular"));
        }
        // Both four-argument rows run this, including the one whose convênio is not found. Cash
        // register, session and payment method are therefore taken even when the name lookup
        // fails.
        if (args.size() == 4) {
            QCOMPARE(program->sessao.caixaAtual, QStringLiteral("3"));
            QCOMPARE(program->sessao.sessaoCaixa, QStringLiteral("S12"));
            QCOMPARE(program->sessao.formaPagCaixa, QStringLiteral("Dinheiro"));
        }
    }

    // Each argument is cut to the width of its field before use: name 60, cash register 20,
    // session 20, payment method 40.
    void argumentsAreCutToTheirWidths()
    {
        const QString longName = QString(70, QLatin1Char('N'));
        // A stored all-N name of 40 characters would be found if the name were cut at 40. The
        // not-found message below proves the cut is at 60 instead.
        suite->exec(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO) values (30, '%1')").arg(QString(40, 'N')));
        // 70, 25, 25 and 45 characters, each longer than its width. The sizes checked below are
        // 20, 20 and 40.
        start({longName, QString(25, QLatin1Char('C')), QString(25, QLatin1Char('S')), QString(45, QLatin1Char('F'))});
        // Only the first 60 characters are looked up: a 60-character name cannot equal a stored one.
        QCOMPARE(messages->messages.value(0), QStringLiteral("Convênio \"%1\" não encontrado.").arg(QString(60, 'N')));
        QCOMPARE(program->sessao.caixaAtual.size(), 20);
        QCOMPARE(program->sessao.sessaoCaixa.size(), 20);
        QCOMPARE(program->sessao.formaPagCaixa.size(), 40);
    }

    // The register panel's combo boxes are filled at start-up from the fixture's tables: three
    // payment methods, two routes and five categories in the order given below.
    void listsAreFilledFromTheDatabase()
    {
        start();
        RegisterPanel *r = form().cadastro;
        // Collects a combo box's item texts in index order, so both the count and the order can be
        // compared.
        auto items = [](QComboBox *c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        QCOMPARE(items(r->DBCBFormaPagto).size(), 3);
        QVERIFY(items(r->DBCBFormaPagto).contains(QStringLiteral("Cartão")));
        QCOMPARE(items(r->DBRotaConv).size(), 2);
        QCOMPARE(items(r->DBComboTipoConv),
                 (QStringList{"Desc Folha", "Drogaria", "Empresa", "Particular", "Funcionários"}));
        // The fields show the current convênio and are read-only until an insert or edit.
        QCOMPARE(r->DBEditConvenio->text(), QStringLiteral("Alfa Ltda"));
        QCOMPARE(r->DBEdit2->text(), QStringLiteral("1"));
        // Every field returned by campos stays disabled while the table is only being browsed.
        for (QWidget *w : r->campos())
            QVERIFY(!w->isEnabled());
    }

    // The lists come from one select: a suite whose routes are numbers, not text, still fills them,
    // and the categories keep the order of their codes, not the order they were stored in.
    void listsAreFilledWhateverTheTypeOfTheirColumns()
    {
        // ROTA is recreated as an integer column, so the route list has to turn a number into item
        // text ("7").
        suite->exec(QStringLiteral("drop table ROTAS"));
        suite->exec(QStringLiteral("create table ROTAS (ROTA integer, MOTOQUEIRO varchar(30))"));
        suite->exec(QStringLiteral("insert into ROTAS (ROTA, MOTOQUEIRO) values (7, 'Zé')"));
        // Categories are stored out of code order (9, 2, 1), and code 2 has a null name.
        suite->exec(QStringLiteral("delete from CATECONV"));
        suite->exec(QStringLiteral("insert into CATECONV (CODCATECONV, CATEGORIACONV) values (9, 'Última')"));
        suite->exec(QStringLiteral("insert into CATECONV (CODCATECONV, CATEGORIACONV) values (2, null)"));
        suite->exec(QStringLiteral("insert into CATECONV (CODCATECONV, CATEGORIACONV) values (1, 'Primeira')"));
        start();
        RegisterPanel *r = form().cadastro;
        QCOMPARE(r->DBRotaConv->count(), 1);
        QCOMPARE(r->DBRotaConv->itemText(0), QStringLiteral("7"));
        QCOMPARE(r->DBCBFormaPagto->count(), 3);
        QStringList categorias;
        for (int i = 0; i < r->DBComboTipoConv->count(); ++i)
            categorias << r->DBComboTipoConv->itemText(i);
        // Items come out ordered by code: 1, then 2, then 9. The null category becomes an empty
        // item rather than being dropped.
        QCOMPARE(categorias, (QStringList{"Primeira", "", "Última"}));
        // Neither the integer route column nor the null category produces an error message.
        QVERIFY(messages->messages.isEmpty());
    }

    // logonUser may carry a second part after '/', which is passed separately to writeLogon. line3
    // is the third line written to the logon file, and an empty value lets writeLogon use its own.
    void storedLogon_data()
    {
        QTest::addColumn<QString>("logonUser");   // empty: no LOGON.LLF
        QTest::addColumn<QByteArray>("line3");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("reported");
        QTest::newRow("absent") << "" << QByteArray() << false << false;
        QTest::newRow("accepted") << "ADMIN" << QByteArray() << true << false;
        QTest::newRow("plain name of another user") << "ADMIN/Maria" << QByteArray() << false << false;
        QTest::newRow("unknown user") << "PEDRO" << QByteArray() << false << false;
        // A third line that is not a date is refused and also reported. The other refusals show
        // the login panel without any message.
        QTest::newRow("line 3 not a date") << "ADMIN" << QByteArray("\x01\xff garbage") << false << true;
    }

    void storedLogon()
    {
        QFETCH(QString, logonUser);
        QFETCH(QByteArray, line3);
        QFETCH(bool, accepted);
        QFETCH(bool, reported);
        if (!logonUser.isEmpty())
            suite->writeLogon(logonUser.section('/', 0, 0), line3, {}, logonUser.section('/', 1, 1));
        start();
        // An accepted logon shows the convênio panel and the buttons and hides the login panel; a
        // refused one does the reverse.
        QCOMPARE(form().PainelConvenios->isVisible(), accepted);
        QCOMPARE(form().pnlBotoes->isVisible(), accepted);
        QCOMPARE(form().PainelLogin->isVisible(), !accepted);
        // The title is the same whether the logon was accepted or not.
        QCOMPARE(form().windowTitle(), QStringLiteral(" QUB SISTEMAS  -  Cadastro  de  Convênios"));
        QCOMPARE(!messages->messages.isEmpty(), reported);
        if (!accepted) {
            // A refused logon leaves the login panel with the operating system's user name already
            // filled in, at a fixed position and size.
            QCOMPARE(form().PainelLogin->EditNome->text(), UserName::current());
            QCOMPARE(form().PainelLogin->geometry(), QRect(212, 178, 331, 130));
        }
    }

    // Bytes are (i * 37) % 256, so i = 1 gives 37 and i = 7 gives 259 % 256 = 3. A logon file that
    // cannot be read must only leave the login panel up.
    void garbageLogonFileDoesNotCrash()
    {
        QByteArray junk(5000, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 37) % 256);
        suite->writeFile(QStringLiteral("LOGON.LLF"), junk);
        start();
        QVERIFY(form().PainelLogin->isVisible());
    }

    void closingStartsMirrorupAndDeletesTheMarker()
    {
        // Only the presence of Mirrorup.exe in the suite folder matters here, because the launch
        // is captured by the recorder.
        suite->writeFile(QStringLiteral("Mirrorup.exe"), "#!/bin/sh\n");
        suite->writeFile(QStringLiteral("Em_Uso.txt"), "x");
        suite->writeLogon(QStringLiteral("ADMIN"));
        start();
        // The exit button launches that file exactly once, with the single argument CONVENIO, and
        // deletes the Em_Uso.txt marker.
        form().BotSairConv->click();
        QVERIFY(!form().isVisible());
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0].first, suite->path(QStringLiteral("Mirrorup.exe")));
        QCOMPARE(started[0].second, QStringList{QStringLiteral("CONVENIO")});
        QVERIFY(!QFile::exists(suite->path(QStringLiteral("Em_Uso.txt"))));
    }

    // With no Mirrorup.exe and no stored logon, closing launches nothing and shows no message.
    void closingWithoutMirrorupStartsNothing()
    {
        start();
        form().close();
        QVERIFY(started.isEmpty());
        QVERIFY(messages->messages.isEmpty());
    }

    // Leaving through SairDoCadastro posts an appended row, so it is stored once. Closing the
    // window directly discards the pending row, so nothing is stored.
    void sairSavesThePendingConvenioAndTheCloseBoxDropsIt()
    {
        suite->writeLogon(QStringLiteral("ADMIN"));
        start();
        program->dm->Convenios.append();
        program->dm->Convenios.setValue(QStringLiteral("CONVENIO"), QStringLiteral("Novo pela Saída"));
        form().SairDoCadastro();
        QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CONVENIO = 'Novo pela Saída'")), 1);
        // The first program is destroyed before the second one starts, so the second run reads
        // only what the first one stored.
        program.reset();

        start();
        program->dm->Convenios.append();
        program->dm->Convenios.setValue(QStringLiteral("CONVENIO"), QStringLiteral("Perdido"));
        form().close();
        QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CONVENIO = 'Perdido'")), 0);
    }

    // Leaving with a change the database refuses: the user is told why, and the window stays with
    // the change on the screen; once put right, leaving stores it.
    void leavingWithARefusedChangeSaysWhyAndStays()
    {
        suite->writeLogon(QStringLiteral("ADMIN"));
        // The exception and trigger make the database refuse any update that sets CIDADE to
        // 'Atlantis', with the text 'cidade recusada'.
        suite->exec(QStringLiteral("create exception SEM_CIDADE 'cidade recusada'"));
        suite->exec(QStringLiteral("create trigger T_SEM_CIDADE for CONVENIO before update as begin if (new.CIDADE = "
                                   "'Atlantis') then exception SEM_CIDADE; end"));
        start();
        program->dm->Convenios.edit();
        program->dm->Convenios.setValue(QStringLiteral("CIDADE"), QStringLiteral("Atlantis"));
        // When logged on, Escape on the window leaves the same way Sair does, which posts the
        // pending edit.
        QTest::keyClick(&form(), Qt::Key_Escape);
        QVERIFY(form().isVisible());
        // The last message has to carry the database's own text. On failure, every recorded
        // message is printed.
        QVERIFY2(!messages->messages.isEmpty() && messages->messages.last().contains(QStringLiteral("cidade recusada")),
                 qPrintable(messages->messages.join('\n')));
        // After the refusal the table is still in Edit with the refused value, so the user can
        // correct it without typing it again.
        QCOMPARE(program->dm->Convenios.state(), CachedTable::State::Edit);
        QCOMPARE(program->dm->Convenios.text(QStringLiteral("CIDADE")), QStringLiteral("Atlantis"));

        // The trigger accepts this value, so the second Escape stores the edit and closes the
        // window.
        program->dm->Convenios.setValue(QStringLiteral("CIDADE"), QStringLiteral("Campinas do Sul"));
        QTest::keyClick(&form(), Qt::Key_Escape);
        QVERIFY(!form().isVisible());
        QCOMPARE(suite->count(QStringLiteral("CONVENIO"), QStringLiteral("CIDADE = 'Campinas do Sul'")), 1);
    }

    // Escape triggers the cancel action of whichever panel is showing: Cancela on the login panel,
    // Sair on the register.
    void escapeIsTheCancelButton()
    {
        start();   // no stored logon: the login panel shows, Esc means "Cancela"
        QTest::keyClick(form().PainelLogin->EditNome, Qt::Key_Escape);
        QVERIFY(!form().isVisible());
        program.reset();

        suite->writeLogon(QStringLiteral("ADMIN"));
        start();   // logged on: Esc means "Sair"
        QTest::keyClick(form().cadastro, Qt::Key_Escape);
        QVERIFY(!form().isVisible());
    }

    // The fixture's connection is closed before the central database file is removed. The program
    // is then started with nothing to open.
    void unreachableDatabaseIsReportedAndTheWindowStays()
    {
        suite->central().close();
        QFile::remove(suite->centralPath());
        start();
        // Creation still succeeds, since start verifies it, and the window stays up. The first
        // message names the database file or the I/O error, and convenios-erros.log is written in
        // the suite folder.
        QVERIFY(form().isVisible());
        QVERIFY(!messages->messages.isEmpty());
        QVERIFY2(messages->messages.first().contains(QStringLiteral("praxolin.bd")) ||
                     messages->messages.first().contains(QStringLiteral("I/O error")),
                 qPrintable(messages->messages.first()));
        QVERIFY(QFile::exists(suite->path(QStringLiteral("convenios-erros.log"))));
    }

    // Resetting messages lets real QMessageBox dialogs appear. A 20 ms timer stands in for the
    // user: it records each modal box's text, accepts it and reactivates the main window.
    void unreachableDatabaseIsShownOnceAndTheUserCanLeave()
    {
        suite->central().close();
        QFile::remove(suite->centralPath());
        messages.reset();   // real message boxes, as the user gets them
        // The window manager's part: the box is answered and the focus goes back to the main window.
        QStringList shown;
        QTimer windowManager;
        connect(&windowManager, &QTimer::timeout, this, [&] {
            // modal returns the box currently shown, or null when there is none, so most ticks do
            // nothing.
            if (auto *box = modal<QMessageBox>()) {
                shown << box->text();
                box->accept();
                // The timer can fire while no program or form exists, so both are checked before
                // the window is reactivated.
                if (program && program->form)
                    QApplication::setActiveWindow(program->form.get());
            }
        });
        windowManager.start(20);
        start();
        // qWait keeps processing events for a second, which is about 1000 / 20 = 50 timer ticks.
        // Giving the focus back during that time must not raise the error again.
        QTest::qWait(1000);
        QCOMPARE(shown.size(), 1);
        QVERIFY(form().PainelLogin->isVisible());
        // Cancel on the login panel closes the window, and no further box appears on the way out.
        QTest::mouseClick(form().PainelLogin->BotCancSenha, Qt::LeftButton);
        QVERIFY(!form().isVisible());
        QCOMPARE(shown.size(), 1);
    }

    // The bytes are inserted as the central server's address in PRAXOLIN.INI. A NUL has to appear
    // escaped as \x00 inside quotes, and the other bytes as the two characters ÿþ.
    void serverAddressWithForeignBytes_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("NUL byte") << QByteArray("10.0.0.5\0lixo", 13) << "\"10.0.0.5\\x00lixo\"";
        QTest::newRow("bytes of no host") << QByteArray("\xff\xfe") << "ÿþ";
    }

    void serverAddressWithForeignBytes()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, shown);
        QFile ini(suite->path(QStringLiteral("PRAXOLIN.INI")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        // The key with its dotted padding and colon, exactly as the fixture's PRAXOLIN.INI holds
        // it.
        const QByteArray key = "IP DO SERVIDOR CENTRAL.........................:";
        const qsizetype at = text.indexOf(key);
        QVERIFY(at >= 0);
        // Insertion goes at at + key.size() + 1, one character past the colon, so the address
        // lands before any value already there.
        text.insert(at + key.size() + 1, address);
        suite->writeFile(QStringLiteral("PRAXOLIN.INI"), text);
        start();
        QVERIFY(!messages->messages.isEmpty());
        const QString first = messages->messages.first();
        QVERIFY2(first.contains(shown), qPrintable(first));
        // Guards against UTF-8 bytes being shown as Latin-1 text, which shows up as "Ã".
        QVERIFY2(!first.contains(QStringLiteral("Ã")), qPrintable(first));
        // When the address holds a NUL, the message must also say which setting it came from.
        if (address.contains('\0'))
            QVERIFY2(first.contains(QStringLiteral("IP DO SERVIDOR CENTRAL")), qPrintable(first));
        // Shown once, however often the window asks the database again.
        QCOMPARE(messages->messages.count(first), 1);
    }

    // The first line of CaminhoGDS.txt names the client library's folder. An absent file or an
    // empty first line keeps gds32.dll. Otherwise one backslash is added unless the line already
    // ends with one, followed by GDS32.DLL.
    void clientLibrary_data()
    {
        QTest::addColumn<QByteArray>("content");   // null: no file
        QTest::addColumn<QString>("library");
        QTest::newRow("absent") << QByteArray() << "gds32.dll";
        QTest::newRow("empty first line") << QByteArray("\r\nC:\\Outro\r\n") << "gds32.dll";
        QTest::newRow("folder") << QByteArray("C:\\Cliente\r\n") << "C:\\Cliente\\GDS32.DLL";
        QTest::newRow("folder with backslash") << QByteArray("C:\\Cliente\\\r\nlixo") << "C:\\Cliente\\GDS32.DLL";
        // Trailing blanks of the folder are kept as they are: "C:\Cliente  " gives "C:\Cliente
        // \GDS32.DLL".
        QTest::newRow("trailing blanks kept") << QByteArray("C:\\Cliente  \n") << "C:\\Cliente  \\GDS32.DLL";
        // A 120-character line is cut to 100 characters, and no backslash is added before
        // GDS32.DLL.
        QTest::newRow("100 characters, no room for the backslash")
            << QByteArray(120, 'a') << QString(100, QLatin1Char('a')) + "GDS32.DLL";
    }

    void clientLibrary()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, library);
        if (!content.isNull())
            suite->writeFile(QStringLiteral("CaminhoGDS.txt"), content);
        // The central connection and the interface's first connection follow the file. The
        // interface's second connection keeps gds32.dll in every row.
        CentralData dm{QString()};
        QCOMPARE(dm.SQLConnection1.clientLibrary(), library);
        InterfaceData dm2{QString(), QString()};
        QCOMPARE(dm2.SQLConnection1.clientLibrary(), library);
        QCOMPARE(dm2.SQLConnection2.clientLibrary(), QStringLiteral("gds32.dll"));
    }

    // The database parameter is the server address, a colon and a fixed path. An empty address
    // still leaves the leading colon.
    void databasePaths_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("central");
        QTest::addColumn<QString>("interfac");
        QTest::newRow("empty") << "" << ":C:\\praxolin\\dados\\praxolin.bd" << ":C:\\praxolin\\interfac\\praxolin.bd";
        QTest::newRow("server") << "10.0.0.5" << "10.0.0.5:C:\\praxolin\\dados\\praxolin.bd"
                                << "10.0.0.5:C:\\praxolin\\interfac\\praxolin.bd";
    }

    void databasePaths()
    {
        QFETCH(QString, address);
        QFETCH(QString, central);
        QFETCH(QString, interfac);
        CentralData dm(address);
        QCOMPARE(dm.databaseParameter(), central);
        InterfaceData dm2(address, QString());
        // The workstation code is empty at creation, so both connections use the shared database.
        QCOMPARE(dm2.databaseParameter1(), interfac);
        QCOMPARE(dm2.databaseParameter2(), interfac);
        // The parameter keeps the fixed C:\praxolin path, while the connection itself opens the
        // fixture's files. That is the plain file path with no address, or address + ':' + the
        // path when a server is given.
        if (address.isEmpty()) {
            QCOMPARE(dm.SQLConnection1.database(), suite->centralPath());
            QCOMPARE(dm2.SQLConnection1.database(), suite->interfacePath());
        } else {
            QCOMPARE(dm.SQLConnection1.database(), address + QLatin1Char(':') + suite->centralPath());
        }
    }

    // Without PRAXOLIN.INI, create fails before the data module exists and shows the one message
    // telling the user to run Initora.exe.
    void missingConfigurationEndsTheProcessWithCodeZero()
    {
        QFile::remove(suite->path(QStringLiteral("PRAXOLIN.INI")));
        // In-process: nothing past the main window is created.
        Program p;
        QVERIFY(!p.create({}));
        QVERIFY(!p.dm);
        QCOMPARE(messages->messages,
                 QStringList{"Arquivo PRAXOLIN.INI não encontrado. Execute o programa Initora.exe para criá-lo."});
        // The real program: exit code 0, no window left waiting.
        const QString exe = qEnvironmentVariable("CONVENIOS_BUILD_DIR") + QStringLiteral("/app/Convenios");
        // The in-process half has already passed when the run of the built program is skipped.
        if (!QFile::exists(exe))
            QSKIP("program not built beside the tests");
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program finds the suite through PRAXOLIN_HOME, writes its messages to mensagens.txt
        // instead of showing them, and runs offscreen.
        env.insert(QStringLiteral("PRAXOLIN_HOME"), suite->root());
        env.insert(QStringLiteral("CONVENIOS_MESSAGE_LOG"), suite->path(QStringLiteral("mensagens.txt")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        proc.setProcessEnvironment(env);
        proc.start(exe, {});
        // The program has 20 s to end. A normal exit with code 0 and the logged message show it
        // ended without waiting on a window.
        QVERIFY(proc.waitForFinished(20000));
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proc.exitCode(), 0);
        QFile log(suite->path(QStringLiteral("mensagens.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).startsWith(QStringLiteral("Arquivo PRAXOLIN.INI não encontrado.")));
    }
};

// QTEST_MAIN supplies main and runs every private slot, with init and cleanup around each one.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
