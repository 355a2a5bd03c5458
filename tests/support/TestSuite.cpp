/*
 * Builds throwaway pharmacy-suite folders for tests, each holding PRAXOLIN.INI and central and
 * interface Firebird databases copied from a template that is built once per test program. Two
 * templates exist, a standard one and a foreign one whose schema is rewritten from the shipped
 * scripts, and each is kept in a function-local static so its temporary folder outlives every
 * test. While a TestSuite lives it redirects the suite root, QSettings' user scope and
 * XDG_CACHE_HOME to its own folders, and its destructor closes its connections and clears the
 * suite root. Connections to the copied databases are opened lazily and are reused by the query,
 * seeding and file-writing helpers.
 */
#include "tests/support/TestSuite.h"

#include "data/CodificaSenha.h"
#include "platform/SuitePaths.h"
#include "platform/WinText.h"
#include "data/Schema.h"
#include "tools/setup/SuiteBuilder.h"

#include <QRegularExpression>
#include <QSettings>

#include <functional>

#include <QDir>
#include <QFile>
#include <QDate>
#include <QFileInfo>
#include <QTime>

namespace {
// A template suite of this test program, built on first use; `replace`, when given, makes its
// databases anew.
QString buildTemplate(QTemporaryDir &dir, const std::function<void(const QString &root)> &replace = {})
{
    // The template folder already exists as a QTemporaryDir, so the builder is told to overwrite
    // rather than expect an empty path.
    SuiteBuilder::Options o;
    o.overwrite = true;
    SuiteBuilder::createEmptySuite(dir.path(), o);
    // Runs after the empty suite exists, so `replace` can delete and recreate the databases the
    // builder just made.
    if (replace)
        replace(dir.path());
    return dir.path();
}

QString templateRoot()
{
    // The folder is declared before `root` so it is constructed first and destroyed last; the
    // template is built once per process and removed at exit.
    static QTemporaryDir dir;
    static const QString root = buildTemplate(dir);
    return root;
}

// The template of a foreign suite.
QString foreignTemplateRoot()
{
    // Kept apart from the standard template's folder, so a program can hold both kinds of suite at
    // once.
    static QTemporaryDir dir;
    static const QString root = buildTemplate(dir, [](const QString &root) {
        // Each database is rebuilt in turn from its foreign script, central first, then interface.
        for (const auto &[path, script] : {std::pair{SuiteBuilder::centralDatabasePath(root), TestSuite::foreignCentralScript()},
                                           std::pair{SuiteBuilder::interfaceDatabasePath(root),
                                                     TestSuite::foreignInterfaceScript()}}) {
            // The builder's file is removed first so createDatabase starts from no file.
            QFile::remove(path);
            Connection c(QStringLiteral("foreign-template"));
            c.setDatabase(path);
            // Page size 8192 and character set NONE, so the foreign databases have no character
            // set.
            c.createDatabase(8192, QStringLiteral("NONE"));
            Schema::apply(c, script);
            // Closed before the loop reuses the same connection name for the next database.
            c.close();
        }
    });
    return root;
}

// Every table gains a first column that no program of this module knows.
QString withUnknownColumns(QString script)
{
    // Captures the table name, so "CREATE TABLE PEDIDOS (" becomes "CREATE TABLE PEDIDOS ("
    // followed by a line "LEGADO_PEDIDOS VARCHAR(10) DEFAULT 'legado',".
    static const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+) \\("));
    return script.replace(create, QStringLiteral("CREATE TABLE \\1 (\n  LEGADO_\\1 VARCHAR(10) DEFAULT 'legado',"));
}

void replaceOnce(QString &script, const QString &from, const QString &to)
{
    // Throws when `from` is absent, so a changed shipped script stops the test instead of quietly
    // yielding an unchanged schema; otherwise every occurrence is replaced.
    if (!script.contains(from))
        throw std::runtime_error(QStringLiteral("foreign schema: \"%1\" not in the shipped script").arg(from).toStdString());
    script.replace(from, to);
}

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so any earlier file at `to` is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error(QStringLiteral("cannot copy %1").arg(from).toStdString());
    // Gives the copy owner and group read and write, so the tests and the server can open it for
    // writing.
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}
}

TestSuite::TestSuite() : TestSuite(Options{}) {}

QString TestSuite::foreignCentralScript()
{
    QString script = Schema::centralScript();
    // The NPARCELA line followed by FORMAPAGTO is PAGPEDID's; it becomes the nullable PARC.
    replaceOnce(script, QStringLiteral("  NPARCELA INTEGER NOT NULL,\n  FORMAPAGTO"), QStringLiteral("  PARC SMALLINT,\n  FORMAPAGTO"));
    // Drops PAGPEDID's primary key, leaving repeated or empty PARC values possible.
    replaceOnce(script, QStringLiteral(",\n  CONSTRAINT PK_PAGPEDID PRIMARY KEY (ESTACAO, NPEDIDO, NPARCELA)"), QString());
    // The NPARCELA line followed by VENCIMENTO is PARCELAS'; the column after each match tells the
    // two tables apart.
    replaceOnce(script, QStringLiteral("  NPARCELA INTEGER NOT NULL,\n  VENCIMENTO"),
                QStringLiteral("  ID_PARCELA INTEGER NOT NULL,\n  NUM_PARCELA VARCHAR(3),\n  VENCIMENTO"));
    replaceOnce(script, QStringLiteral("CONSTRAINT PK_PARCELAS PRIMARY KEY (CODIGOCPR, NPARCELA)"),
                QStringLiteral("CONSTRAINT PK_PARCELAS PRIMARY KEY (ID_PARCELA)"));
    return withUnknownColumns(script);
}

QString TestSuite::foreignInterfaceScript() { return withUnknownColumns(Schema::interfaceScript()); }

TestSuite::TestSuite(const Options &options)
{
    // Chooses which shared template to copy; the first suite of each kind in a program pays for
    // building it.
    const QString tpl = options.foreign ? foreignTemplateRoot() : templateRoot();
    // The folders must exist before the database copies and the INI are written, or those steps
    // fail.
    QDir(root()).mkpath(QStringLiteral("dados"));
    QDir(root()).mkpath(QStringLiteral("interfac"));
    QDir(root()).mkpath(QStringLiteral("RPT"));
    copyFile(SuiteBuilder::centralDatabasePath(tpl), centralPath());
    copyFile(SuiteBuilder::interfaceDatabasePath(tpl), interfacePath());
    // Kept so central() and iface() can prefix database paths with the server address.
    m_server = options.serverAddress;
    SuiteBuilder::Options o;
    o.serverAddress = options.serverAddress;
    o.quitarSoNoCaixa = options.quitarSoNoCaixa;
    writeIni(SuiteBuilder::iniText(o));
    // From here on the program's code resolves suite paths inside this test's folder, until the
    // destructor resets it.
    SuitePaths::setSuiteRootForTests(root());
    // Points QSettings' native user scope and the XDG cache at a fresh folder, so settings saved
    // in one test never reach the next.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_userSettings.path());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_userSettings.path() + QStringLiteral("/cache")));
}

TestSuite::~TestSuite()
{
    // Connections are closed before the temporary folders are deleted along with the members.
    if (m_central)
        m_central->close();
    if (m_iface)
        m_iface->close();
    // An empty root clears the test redirection, so no later code points at a deleted folder.
    SuitePaths::setSuiteRootForTests(QString());
}

QString TestSuite::testServer() { return qEnvironmentVariable("FB_TEST_SERVER"); }

QString TestSuite::root() const { return m_dir.path(); }
QString TestSuite::path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }
QString TestSuite::centralPath() const { return SuiteBuilder::centralDatabasePath(root()); }
QString TestSuite::interfacePath() const { return SuiteBuilder::interfaceDatabasePath(root()); }

Connection &TestSuite::central()
{
    // Created on first use; with a server address the database is named "server:path", otherwise
    // the local path is used.
    if (!m_central) {
        m_central = std::make_unique<Connection>(QStringLiteral("test-central"));
        m_central->setDatabase(m_server.isEmpty() ? centralPath() : m_server + QLatin1Char(':') + centralPath());
    }
    return *m_central;
}

Connection &TestSuite::iface()
{
    if (!m_iface) {
        // Same lazy creation as central(), under its own connection name.
        m_iface = std::make_unique<Connection>(QStringLiteral("test-interface"));
        m_iface->setDatabase(m_server.isEmpty() ? interfacePath() : m_server + QLatin1Char(':') + interfacePath());
    }
    return *m_iface;
}

void TestSuite::exec(const QString &sql) { central().execute(sql); }
void TestSuite::execInterface(const QString &sql) { iface().execute(sql); }

QVariant TestSuite::scalar(const QString &sql)
{
    const RowSet rs = central().query(sql);
    // A query with no rows yields a null QVariant, which count() turns into 0.
    return rs.rows.isEmpty() ? QVariant() : rs.rows.first().value(0);
}

int TestSuite::count(const QString &table, const QString &where)
{
    // `where` is appended as raw SQL; an empty string counts the whole table.
    QString sql = QStringLiteral("select count(*) from ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    return scalar(sql).toInt();
}

QString TestSuite::settlementSnapshot()
{
    QStringList out;
    // Each query orders by its first column, so two snapshots of unchanged data compare equal.
    for (const QString &sql : {QStringLiteral("select NPEDIDO, PAGO, DATAPAGAMENTO from PEDIDOS order by 1"),
                               QStringLiteral("select NPEDIDO, DATAPAGTO, VALORPAGO from PAGPEDID order by 1"),
                               QStringLiteral("select CODMOVCX, NPEDIDO, VALOR from MOVCAIXA order by 1")})
        for (const auto &row : central().query(sql).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            // One line per row, cells joined by "|", so any changed cell shows up in the joined
            // text.
            out << cells.join('|');
        }
    return out.join('\n');
}

void TestSuite::writeFile(const QString &relative, const QByteArray &content)
{
    QFile f(path(relative));
    // Creates any missing parent folders, so `relative` may name a nested path.
    QDir().mkpath(QFileInfo(f).absolutePath());
    // Truncates an existing file, so a shorter content leaves no tail of the old one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    f.write(content);
}

// The INI text is passed through WinText::encode before it is written.
void TestSuite::writeIni(const QString &text) { writeFile(QStringLiteral("PRAXOLIN.INI"), WinText::encode(text)); }

namespace {
// Rights text whose 7th character is initial + 8 and 15th initial + 16, as the suite grants the module.
QString rightsFor(QChar initial, bool granted)
{
    // Twenty characters; only positions 6 and 14 depend on the user.
    QString a = QStringLiteral("XXXXXXXXXXXXXXXXXXXX");
    // For ADMIN, initial 'A' (65) gives 'I' (73) here; a[14] becomes 'Q' (81) when granted, 'R'
    // (82) when not.
    a[6] = QChar(initial.unicode() + 8);
    a[14] = QChar(initial.unicode() + (granted ? 16 : 17));
    return a;
}
}

void TestSuite::seedRegister()
{
    Connection &c = central();
    const QStringList categorias = {QStringLiteral("Desc Folha"), QStringLiteral("Drogaria"), QStringLiteral("Empresa"),
                                    QStringLiteral("Particular"), QStringLiteral("Funcionários")};
    for (int i = 0; i < categorias.size(); ++i)
        c.execute(QStringLiteral("insert into CATECONV (CODCATECONV, CATEGORIACONV) values (?, ?)"), {i + 1, categorias[i]});
    for (const QString &f : {QStringLiteral("Dinheiro"), QStringLiteral("Cartão"), QStringLiteral("Convênio")})
        c.execute(QStringLiteral("insert into FORMAPAG (FORMAPAGTO, CODFORMA) values (?, ?)"), {f, f.left(2).toUpper()});
    for (const QString &r : {QStringLiteral("Centro"), QStringLiteral("Zona Norte")})
        c.execute(QStringLiteral("insert into ROTAS (ROTA, MOTOQUEIRO) values (?, 'Zé')"), {r});
    const QList<QPair<int, QString>> convenios = {{1, QStringLiteral("Alfa Ltda")}, {2, QStringLiteral("Beta & Cia")},
                                                  {7, QStringLiteral("Drogaria São José")}};
    for (const auto &[code, name] : convenios)
        c.execute(QStringLiteral("insert into CONVENIO (CODIGOCONVENIO, CONVENIO, TIPO, CIDADE, VENCIMENTO, VALORAPAGAR) "
                                 "values (?, ?, 'Empresa', 'Campinas', 10, 100.00)"),
                  {code, name});
    struct U { QString name, pass; bool granted; };
    // User name and password are stored through CodificaSenha, while the rights come from the
    // plain name's first letter.
    for (const U &u : {U{QStringLiteral("ADMIN"), QStringLiteral("123"), true}, U{QStringLiteral("MARIA"), QStringLiteral("ABC"), true},
                       U{QStringLiteral("JOAO"), QStringLiteral("1"), false}})
        c.execute(QStringLiteral("insert into USUARIOS (USUARIO, SENHA, ACESSO) values (?, ?, ?)"),
                  {CodificaSenha(u.name), CodificaSenha(u.pass), rightsFor(u.name[0], u.granted)});
    // The supervisor check reads Firebird's RDB$RELATIONS, so seeding also works on a foreign
    // suite, where that table does not exist.
    c.execute(QStringLiteral("insert into ESTACOES (ESTACAO, DATBASNAM, USUARIO) values ('01', 'Balcao 1', 'ADMIN')"));
    // ADMIN authorises reversals, where the module's tables are there.
    if (c.query(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'CONVENIOS_SUPERVISORES'"))
            .rows[0][0]
            .toInt() > 0)
        c.execute(QStringLiteral("insert into CONVENIOS_SUPERVISORES (USUARIO) values ('ADMIN')"));
    // Workstation 02's user is written in lower case, unlike the coded names in USUARIOS.
    c.execute(QStringLiteral("insert into ESTACOES (ESTACAO, DATBASNAM, USUARIO) values ('02', 'Caixa', 'maria')"));
}

void TestSuite::writeLogon(const QString &plainName, const QByteArray &line3, const QByteArray &line4,
                           const QString &line2)
{
    QByteArray text = WinText::encode(CodificaSenha(plainName)) + "\r\n" +
                      WinText::encode(line2.isEmpty() ? plainName : line2) + "\r\n";
    // Only a null QByteArray takes today's date; an empty but non-null one such as QByteArray("")
    // writes an empty line.
    text += (line3.isNull() ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toLatin1() : line3) + "\r\n";
    // The time line follows the same null-versus-empty rule as the date line.
    text += (line4.isNull() ? QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toLatin1() : line4) + "\r\n";
    writeFile(QStringLiteral("LOGON.LLF"), text);
}
