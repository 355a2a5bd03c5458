// The report layer on its own: the shipped project read back, values as reports show them, pages,
// project faults, printing with copies, the preview's settings and the RTF renderer. The data
// connections serve small fixed row sets.
#include "platform/Messages.h"
#include "reports/ReportLayout.h"
#include "reports/ReportModule.h"
#include "reports/ReportOutput.h"
#include "reports/ReportPreview.h"
#include "reports/ExtratoReport.h"
#include "tests/RtfReader.h"
#include "tools/setup/SuiteBuilder.h"

#include "tests/support/Widgets.h"
#include <QBuffer>
#include <QFontMetricsF>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each field made here has the same fixed 40 and true in its initializer; only the name, type and
// scale vary, and the scale stays 0 unless a numeric field asks for one.
Field field(const QString &name, Field::Type type, int scale = 0) { return Field{name, type, 40, scale, true}; }

// Convênios named "Convênio 001" ... with amounts 1.00, 2.00, ... and due day 10, each with one
// open order of the period, of up to 30 days, still owing 0.10, 0.20, ...
RowSet convenios(int count)
{
    RowSet rs;
    rs.fields = {field(QStringLiteral("CONVENIO"), Field::Text), field(QStringLiteral("VALORAPAGAR"), Field::Numeric, 2),
                 field(QStringLiteral("VENCIMENTO"), Field::Integer), field(QStringLiteral("PEDIDOSABERTOS"), Field::Integer),
                 field(QStringLiteral("VALORABERTO"), Field::Numeric, 2)};
    // The four age fields follow the five fixed ones, so each row vector below must list its
    // values in that same order: five fixed values, then the four ages.
    for (const char *age : {"ATE30DIAS", "DE31A60DIAS", "DE61A90DIAS", "MAISDE90DIAS"})
        rs.fields << field(QString::fromLatin1(age), Field::Numeric, 2);
    const QVariant zero = QVariant::fromValue(Decimal(0, 2));
    // Row i holds an amount of Decimal(i*100, 2), which is i.00, and an open value of
    // Decimal(i*10, 2), which is i/10. The open value is repeated in the up-to-30-days field. For
    // 120 rows the amounts sum to 7.260,00 and the open values to 726,00, the totals that the
    // paging test expects. The name is zero-padded to three digits, so row 7 is "Convênio 007".
    for (int i = 1; i <= count; ++i)
        rs.rows << QVector<QVariant>{QStringLiteral("Convênio %1").arg(i, 3, 10, QLatin1Char('0')),
                                     QVariant::fromValue(Decimal(i * 100, 2)), 10, 1, QVariant::fromValue(Decimal(i * 10, 2)),
                                     QVariant::fromValue(Decimal(i * 10, 2)), zero, zero, zero};
    return rs;
}

// The chart printed under the closing: a small picture, and the day the ages are counted to.
RowSet graficoMeses()
{
    // The picture is encoded to PNG bytes in memory through a QBuffer, so the blob field carries
    // an encoded image rather than a QImage.
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    RowSet rs;
    rs.fields = {field(QStringLiteral("IMAGEM"), Field::Blob), field(QStringLiteral("REFERENCIA"), Field::Date)};
    // This single row gives the report one image, which the paging test expects to find only on
    // the last page.
    rs.rows << QVector<QVariant>{png, QDate(2026, 3, 31)};
    return rs;
}

// Has a single row holding the first and last day of the period; the page headers print both with
// four-digit years.
RowSet periodo()
{
    RowSet rs;
    rs.fields = {field(QStringLiteral("DATAINICIAL"), Field::Date), field(QStringLiteral("DATAFINAL"), Field::Date)};
    rs.rows << QVector<QVariant>{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    return rs;
}

// Runs the external pdftotext tool in layout mode, writing to standard output. The output keeps
// form feeds between pages, which the printing test splits on.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A timeout after 30 s or a nonzero exit returns a marker text instead of throwing, so the
    // caller's page comparisons fail and show what went wrong.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test gets a fresh module in init() over a freshly written copy of the shipped project. The
// list connection reads the member list through this, so a test changes list before generating and
// the new rows are used.
class TstReports : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Rebuilt by init() and destroyed by cleanup(), so connections, settings and preview runners
    // never carry over between tests.
    std::unique_ptr<ReportModule> rm;
    // Not copied when the connection is added: the lambda returns it at generation time, so
    // whatever list holds then is what the report lists.
    RowSet list;

    // The project lives in the fixture's temporary folder; the fault tests expect this full path
    // inside every error message.
    QString projectPath() const { return dir.filePath(QStringLiteral("rptConvenio.rav")); }

    // Truncate makes a shorter faulty text replace the shipped project entirely. A failing QVERIFY
    // here only returns from this helper, but the failure is still recorded for the running test.
    void writeProject(const QByteArray &text)
    {
        QFile f(projectPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Sets list first because generate() pulls the rows through the connection at that moment.
    ReportDocument closing(int rows)
    {
        list = convenios(rows);
        const auto doc = rm->generate(QStringLiteral("rptFechPeriodo"));
        // qFatal is used because a helper that returns a document by value cannot bail out with
        // QVERIFY; a missing report stops the whole run.
        if (!doc)
            qFatal("the shipped project has no rptFechPeriodo");
        return *doc;
    }

private slots:
    // Brazilian Portuguese becomes the default locale so report values use comma decimals and dot
    // grouping, as all the expected page texts assume.
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The project file must exist before the module is constructed on its path.
        writeProject(shippedConvenioProject());
        rm = std::make_unique<ReportModule>(projectPath());
        // Status messages stay off here; only the test that counts them switches them on.
        rm->settings.showStatus = false;
        rm->addConnection(QStringLiteral("rdsListarConvenio"), [this] { return list; });
        rm->addConnection(QStringLiteral("rdsPeriodo"), [] { return periodo(); });
        rm->addConnection(QStringLiteral("rdsGraficoMeses"), [] { return graficoMeses(); });
        // Three rows fit on one page, which the preview test relies on when it expects a page
        // count of 1.
        list = convenios(3);
    }

    void cleanup()
    {
        // The module is released before the default locale goes back to C.
        rm.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Each row gives a value, a format pattern, a locale name and the exact text expected.
    // Decimal(12345, 3) is 12.345 and must round to 12,35 under a two-place pattern. An empty
    // pattern falls back to the stored scale (1,50), or to a two-digit year for dates. In the
    // pattern "dd/mm/yyyy" the month is "mm", as the expected 03 shows. A null value gives an
    // empty text even when a pattern is given.
    void values_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        const QVariant amount = QVariant::fromValue(Decimal(123456789, 2));
        QTest::newRow("money, pt_BR") << amount << "#,##0.00" << "pt_BR" << "1.234.567,89";
        QTest::newRow("money, en_US") << amount << "#,##0.00" << "en_US" << "1,234,567.89";
        QTest::newRow("no grouping") << amount << "0.00" << "pt_BR" << "1234567,89";
        QTest::newRow("rounded to the pattern") << QVariant::fromValue(Decimal(12345, 3)) << "#,##0.00" << "pt_BR"
                                                << "12,35";
        QTest::newRow("negative") << QVariant::fromValue(Decimal(-150, 2)) << "#,##0.00" << "pt_BR" << "-1,50";
        QTest::newRow("stored scale without a pattern") << QVariant::fromValue(Decimal(150, 2)) << "" << "pt_BR" << "1,50";
        QTest::newRow("double") << QVariant(2.5) << "#,##0.00" << "pt_BR" << "2,50";
        QTest::newRow("whole number") << QVariant(10) << "" << "pt_BR" << "10";
        QTest::newRow("date") << QVariant(QDate(2026, 3, 1)) << "" << "pt_BR" << "01/03/26";
        QTest::newRow("date, four-digit year") << QVariant(QDate(2026, 3, 1)) << "dd/mm/yyyy" << "pt_BR" << "01/03/2026";
        QTest::newRow("null") << QVariant() << "#,##0.00" << "pt_BR" << "";
    }

    void values()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        // The locale is passed explicitly, so the en_US row is unaffected by the pt_BR default set
        // in init().
        QCOMPARE(formatReportValue(value, format, QLocale(locale)), shown);
    }

    void pagesRepeatTheHeaderAndNumberThemselves()
    {
        // 120 rows force at least three pages, so first, middle and last pages are all checked.
        const ReportDocument doc = closing(120);
        QVERIFY(doc.pages.size() >= 3);
        // plainText() joins pages with a form feed on its own line; the size comparison confirms
        // that split gives one piece per page.
        const QStringList pages = doc.plainText().split(QStringLiteral("\n\f\n"));
        QCOMPARE(pages.size(), doc.pages.size());
        int listed = 0, totalsOn = 0;
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY(pages[p].startsWith(QStringLiteral("Fechamento de Convênios no Período\nPeríodo: 01/03/2026 a 31/03/2026\n")));
            QVERIFY(pages[p].contains(QStringLiteral("Convênio\tValor Total (R$)\tDia Vencimento\tPedidos\tEm Aberto (R$)\tAté 30 dias (R$)\t31 a 60 dias (R$)\t61 a 90 dias (R$)\tMais de 90 dias (R$)\n")));
            QVERIFY(pages[p].endsWith(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages.size())));
            totalsOn += pages[p].contains(QStringLiteral("Total a receber")) ? 1 : 0;
            // Every listed row carries "\t10\t1\t" (due day 10, one order). Neither total line
            // matches it, so the sum counts listed rows only.
            listed += int(pages[p].count(QStringLiteral("\t10\t1\t")));
        }
        QCOMPARE(listed, 120);
        QCOMPARE(totalsOn, 1);
        // The totals of a label share one line, each under its column; the line to receive sums what is open.
        QVERIFY2(doc.plainText().contains(QStringLiteral("Convênio 120\t120,00\t10\t1\t12,00\t12,00\t0,00\t0,00\t0,00\n"
                                                      "Soma dos valores cadastrados\t7.260,00\n"
                                                      "Total a receber (em aberto)\t120\t726,00\t726,00\t0,00\t0,00\t0,00\n")),
                 qPrintable(doc.plainText()));
        // The chart once, on the last page, inside the printable area.
        for (const ReportPage &page : doc.pages)
            QCOMPARE(page.images.size(), &page == &doc.pages.last() ? 1 : 0);
        // A tolerance of 1e-9 absorbs floating rounding in the layout's positions.
        const QRectF chart = doc.pages.last().images[0].box;
        QVERIFY(chart.left() >= doc.margins.left() - 1e-9 && chart.right() <= doc.pageSize.width() - doc.margins.right() + 1e-9);
        QVERIFY(chart.bottom() <= doc.pageSize.height() - doc.margins.bottom() + 1e-9);
        // Nothing is drawn over the footer, and no text of the list (its titles, its totals) is cut.
        QFont font(doc.fontFamily);
        font.setStyleHint(QFont::SansSerif);
        for (const ReportPage &page : doc.pages)
            for (const PlacedText &t : page.texts) {
                QVERIFY(t.box.bottom() <= doc.pageSize.height() - doc.margins.bottom() + 1e-9);
                // The point size becomes pixels at 300 dpi (size*300/72), and the box width, in
                // centimetres, becomes pixels by /2.54*300, so text advance and box width are
                // compared in the same unit.
                font.setPixelSize(int(std::lround(t.font.size * 300 / 72.0)));
                font.setBold(t.font.bold);
                QVERIFY2(QFontMetricsF(font).horizontalAdvance(t.text) <= t.box.width() / 2.54 * 300, qPrintable(t.text));
            }
    }

    void totalsThatDoNotFitGoToANewPage()
    {
        // As many rows as fill the first page exactly: the total moves to a second page of its own.
        const ReportDocument two = closing(100);
        // closing(100) spans more than one page, so counting the row marker on its first page
        // gives how many rows one page holds.
        const int perPage = int(two.plainText().split(QStringLiteral("\n\f\n")).first().count(QStringLiteral("\t10\t1\t")));
        const ReportDocument doc = closing(perPage);
        QCOMPARE(doc.pages.size(), 2);
        const QStringList pages = doc.plainText().split(QStringLiteral("\n\f\n"));
        QVERIFY(!pages[0].contains(QStringLiteral("Total a receber")));
        // The second page repeats the column titles and puts the sum line right under them, with
        // no listed rows before it.
        QVERIFY(pages[1].contains(QStringLiteral("Convênio\tValor Total (R$)\tDia Vencimento\tPedidos\tEm Aberto (R$)\tAté 30 dias (R$)\t31 a 60 dias (R$)\t61 a 90 dias (R$)\tMais de 90 dias (R$)\nSoma dos valores cadastrados\t")));
        QVERIFY(pages[1].endsWith(QStringLiteral("Página 2 de 2")));
    }

    // A statement that runs over several pages: every order once, in order, blocks moved whole to
    // the next page, every text inside the printable area and narrow enough for its box (wrapped,
    // never cut), the header and "Página n de m" on each page, the totals once at the end.
    void longStatementFlowsOverPages()
    {
        ExtratoData data;
        data.farmacia = QStringLiteral("Farmácia Central");
        data.cnpj = QStringLiteral("12345678000190");
        data.convenio = QStringLiteral("Transportadora Ébano");
        data.inicio = QDate(2026, 3, 1);
        data.fim = QDate(2026, 3, 31);
        data.emissao = QDateTime(QDate(2026, 4, 2), QTime(9, 5));
        for (int n = 1; n <= 90; ++n) {
            PedidoDoExtrato o;
            // 1 + n % 31 runs through days 2..31 and then back to 1, so dates alone do not give
            // the orders' sequence. The order check below goes by the order numbers instead.
            o.data = QDate(2026, 3, 1 + n % 31);
            o.estacao = QStringLiteral("01");
            o.numero = n;
            // Long client names and, below, long product and component names force wrapping, so
            // the width check at 248 tests wrapped lines.
            o.cliente = QStringLiteral("Cliente %1 Aparecida Gonçalves de Albuquerque").arg(n);
            o.medico = QStringLiteral("Dra. Célia Monteiro de Sant'Anna");
            // Order n still owes n × 10,01; with n from 1 to 90 the numbers sum to 4095, and 4095
            // × 10,01 gives the 40.990,95 expected at the end.
            o.restante = QVariant::fromValue(Decimal(n * 1001, 2));
            // Odd orders get one product item and even orders one formula; the block check at 271
            // expects the matching detail titles.
            if (n % 2)
                o.itens << ItemDoExtrato{QStringLiteral("Produto %1 com uma descrição longa que não cabe em uma só linha").arg(n),
                                         QVariant::fromValue(Decimal(2, 0)), QStringLiteral("CX")};
            else
                o.formulas << FormulaDoExtrato{1, QStringLiteral("Cápsula"), 1, 60, QVariant::fromValue(Decimal(30, 0)),
                                               QStringLiteral("g"),
                                               {{QStringLiteral("Componente de nome comprido %1").arg(n), 12.5, QStringLiteral("mg")}}};
            data.pedidos << o;
        }
        const ReportDocument doc = buildExtratoReport(data);
        QVERIFY(doc.pages.size() > 3);
        // Here the tolerance is 1e-6, looser than in the closing test.
        const double top = doc.margins.top(), bottom = doc.pageSize.height() - doc.margins.bottom();
        const double right = doc.pageSize.width() - doc.margins.right();
        QFont font(doc.fontFamily);
        font.setStyleHint(QFont::SansSerif);
        const QStringList pages = doc.plainText().split(QStringLiteral("\n\f\n"));
        QCOMPARE(pages.size(), doc.pages.size());
        for (int p = 0; p < doc.pages.size(); ++p) {
            for (const PlacedText &t : doc.pages[p].texts) {
                QVERIFY2(t.box.top() >= top - 1e-6 && t.box.bottom() <= bottom + 1e-6, qPrintable(t.text));
                QVERIFY2(t.box.right() <= right + 1e-6, qPrintable(t.text));
                font.setPixelSize(int(std::lround(t.font.size * 300 / 72.0)));
                font.setBold(t.font.bold);
                QVERIFY2(QFontMetricsF(font).horizontalAdvance(t.text) <= t.box.width() / 2.54 * 300, qPrintable(t.text));
            }
            const QString &page = pages[p];
            // The CNPJ is stored as 14 bare digits and must be printed with the dots, slash and
            // dash mask.
            QVERIFY(page.startsWith(QStringLiteral("Farmácia Central\nCNPJ 12.345.678/0001-90\nExtrato do convênio - uso interno da farmácia")));
            QVERIFY(page.contains(QStringLiteral("Período: 01/03/2026 a 31/03/2026\tEmitido em 02/04/2026 às 09:05")));
            QVERIFY(page.endsWith(QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc.pages.size())));
            // The count of open orders is expected on the last page only.
            QCOMPARE(page.contains(QStringLiteral("Pedidos em aberto: 90")), p == doc.pages.size() - 1);
        }
        const QString text = doc.plainText();
        qsizetype from = 0;
        for (int n = 1; n <= 90; ++n) {
            // The tabs on both sides keep "01-1" from matching inside "01-10" or "01-11".
            const QString id = QStringLiteral("\t01-%1\t").arg(n);
            // Once, and again only right under the titles of a page its details go on to.
            for (qsizetype again = text.indexOf(id, text.indexOf(id) + 1); again >= 0; again = text.indexOf(id, again + 1)) {
                const qsizetype line = text.lastIndexOf(QLatin1Char('\n'), again);
                QVERIFY(text.left(line).endsWith(QStringLiteral("Data\tPedido\tCliente\tMédico\tValor restante")));
            }
            // Strictly rising first positions prove the orders appear in their input order; from
            // starts at 0, and the header always comes before the first order.
            const qsizetype at = text.indexOf(id);
            QVERIFY(at > from);
            from = at;
            // The order's line and the titles of its details share a page.
            const qsizetype next = text.indexOf(QStringLiteral("\t01-%1\t").arg(n + 1));
            const QString block = text.mid(at, next < 0 ? -1 : next - at).section(QLatin1Char('\f'), 0, 0);
            QVERIFY2(block.contains(n % 2 ? QStringLiteral("Produto\tQuantidade") : QStringLiteral("Fórmula\tForma farmacêutica")),
                     qPrintable(id));
        }
        // 10,01 + 20,02 + ... + 900,90
        QVERIFY(text.contains(QStringLiteral("Total em aberto:\tR$ 40.990,95")));
    }

    // Each row gives a project text and a fragment expected in the thrown message. Each fault
    // concerns a different level: the text itself, the list of reports, one report, an alignment,
    // a total and a column.
    void projectFaults_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("[report rptFechPeriodo]") << "at character";
        QTest::newRow("no reports") << QByteArray("{\"project\": \"x\"}") << "no list of reports";
        QTest::newRow("report without a name") << QByteArray("{\"reports\": [{}]}") << "report 1 has no name";
        QTest::newRow("unknown alignment")
            << QByteArray("{\"reports\": [{\"name\": \"r\", \"header\": [{\"text\": \"t\", \"align\": \"middle\"}]}]}")
            << "unknown alignment \"middle\"";
        QTest::newRow("total of no column")
            << QByteArray("{\"reports\": [{\"name\": \"r\", \"detail\": {\"connection\": \"c\", \"columns\": "
                          "[{\"field\": \"A\", \"width\": 2}]}, \"totals\": [{\"field\": \"B\"}]}]}")
            << "the total of \"B\" is not a column";
        QTest::newRow("column without a width")
            << QByteArray("{\"reports\": [{\"name\": \"r\", \"detail\": {\"connection\": \"c\", \"columns\": "
                          "[{\"field\": \"A\"}]}}]}")
            << "must be a number";
    }

    void projectFaults()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        // The module was built in init() over the shipped project, so the test relies on execute()
        // reading the rewritten file and throwing.
        writeProject(text);
        try {
            rm->execute(QStringLiteral("rptFechPeriodo"));
            QFAIL("the project was accepted");
        } catch (const std::exception &e) {
            const QString what = QString::fromUtf8(e.what());
            // The message must name both the fault and the project's full path.
            QVERIFY2(what.contains(message) && what.contains(projectPath()), qPrintable(what));
        }
        // After a fault the module must not keep a project as loaded.
        QVERIFY(!rm->projectLoaded());
    }

    void missingProjectNamesItsFullPath()
    {
        // The file is removed so execute() meets a path that does not exist; the message is
        // compared in full.
        QVERIFY(QFile::remove(projectPath()));
        try {
            rm->execute(QStringLiteral("rptFechPeriodo"));
            QFAIL("no failure");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Report project \"%1\" does not exist").arg(projectPath()));
        }
    }

    void unknownReportRunsNothing()
    {
        int previews = 0;
        QStringList status;
        rm->settings.showStatus = true;
        connect(rm.get(), &ReportModule::statusChanged, this, [&](const QString &s) { status << s; });
        // The runner counts previews instead of opening a dialog.
        rm->setPreviewRunner([&](ReportModule &, const ReportDocument &) { ++previews; });
        QVERIFY(!rm->execute(QStringLiteral("rptNaoExiste")));
        QCOMPARE(previews, 0);
        // An unknown name must fail before any page is generated, so no status message appears
        // either.
        QVERIFY(status.isEmpty());

        QVERIFY(rm->execute(QStringLiteral("RPTFECHPERIODO")));   // names are not case-sensitive
        QCOMPARE(previews, 1);
        // Three rows make one page: one "Generating page 1" message, then an empty one.
        QCOMPARE(status, (QStringList{"Generating page 1", ""}));
    }

    void printingCopies_data()
    {
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<int>>("order");
        // With two copies of two pages, collated output repeats the whole document, while
        // uncollated output repeats each page in place.
        QTest::newRow("collated") << true << QList<int>{1, 2, 1, 2};
        QTest::newRow("not collated") << false << QList<int>{1, 1, 2, 2};
    }

    void printingCopies()
    {
        QFETCH(bool, collate);
        QFETCH(QList<int>, order);
        // 50 rows are expected to give exactly two pages, the size the order lists assume.
        const ReportDocument doc = closing(50);
        QCOMPARE(doc.pages.size(), 2);
        QStringList status;
        connect(rm.get(), &ReportModule::statusChanged, this, [&](const QString &s) { status << s; });

        // A printer that cannot make copies itself (a file) gets them from the report.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        printer.setCopyCount(2);
        printer.setCollateCopies(collate);
        rm->print(doc, printer);

        QCOMPARE(printer.docName(), QStringLiteral("ReportPrinter Report"));
        QStringList expected;
        for (int p : order)
            expected << QStringLiteral("Printing page %1").arg(p);
        // One status message per printed page, in print order, then an empty one.
        QCOMPARE(status, expected << QString());
        // pdftotext ends each page with a form feed; SkipEmptyParts drops the empty piece after
        // the last one.
        const QStringList printed = pdfText(printer.outputFileName()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), order.size());
        for (int i = 0; i < order.size(); ++i)
            QVERIFY2(printed[i].contains(QStringLiteral("Página %1 de 2").arg(order[i])), qPrintable(printed[i]));
    }

    void previewIsModalMaximizedAtActualSize()
    {
        // An empty runner lets execute() open the real dialog. It blocks there, so the check runs
        // from a zero-delay timer inside the dialog's event loop.
        rm->setPreviewRunner({});
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto *preview = modal<ReportPreviewDialog>();
            // If no dialog is found, seen stays false and the check at 399 fails.
            if (!preview)
                return;
            seen = true;
            QCOMPARE(preview->windowTitle(), QStringLiteral("Report Preview"));
            QVERIFY(preview->isModal());
            QVERIFY(preview->windowState() & Qt::WindowMaximized);
            QCOMPARE(preview->preview()->zoomMode(), QPrintPreviewWidget::CustomZoom);
            QCOMPARE(preview->preview()->zoomFactor(), 1.0);
            QCOMPARE(preview->preview()->pageCount(), 1);
            QVERIFY(preview->printAction()->isEnabled());
            // Rejecting ends the modal loop so execute() can return.
            preview->reject();
        });
        // A fallback that closes any modal widget after 5 s, so a dialog the first timer missed
        // cannot hang the run.
        QTimer::singleShot(5000, this, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        QVERIFY(rm->execute(QStringLiteral("rptFechPeriodo")));
        QVERIFY(seen);
    }

    void rtfKeepsEveryCharacter()
    {
        list = convenios(1);
        // Braces and the backslash are RTF control characters; the euro and omega signs test
        // characters beyond plain ASCII.
        list.rows[0][0] = QStringLiteral("Ação {A} \\ B € Ω");
        const ReportDocument doc = *rm->generate(QStringLiteral("rptFechPeriodo"));
        rm->save(doc, dir.filePath(QStringLiteral("out.rtf")));
        QFile f(dir.filePath(QStringLiteral("out.rtf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        // The header declares code page 1252; RtfReader must still read back the omega sign, which
        // that code page does not contain.
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
        QString error;
        const QString text = RtfReader::text(rtf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The name must come back unchanged, followed by the formatted amount 1,00 and due day 10.
        QVERIFY2(text.contains(QStringLiteral("Ação {A} \\ B € Ω\t1,00\t10\t")), qPrintable(text));
        // The page header's accented text must survive too.
        QVERIFY(text.contains(QStringLiteral("Período: 01/03/2026 a 31/03/2026")));
        // The page numbers are the word processor's own fields.
        QVERIFY(rtf.contains("P\\'e1gina {\\field{\\*\\fldinst PAGE}"));
    }

    // Each row gives a file name, a renderer text and the bytes the saved file must start with.
    // The suffix decides only when the renderer text is empty; the suffix is matched without
    // regard to case ("a.RTF"). A renderer name overrides a foreign suffix (".doc"), and a filter
    // text with a pattern also picks the renderer for a name with no suffix.
    void savingPicksTheRenderer_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("PDF by suffix") << "a.pdf" << "" << QByteArray("%PDF");
        QTest::newRow("RTF by suffix") << "a.RTF" << "" << QByteArray("{\\rtf1");
        QTest::newRow("RTF by name") << "a.doc" << "Rich Text Format (RTF)" << QByteArray("{\\rtf1");
        QTest::newRow("PDF by filter") << "a" << "Adobe Acrobat (PDF) (*.pdf)" << QByteArray("%PDF");
    }

    void savingPicksTheRenderer()
    {
        QFETCH(QString, file);
        QFETCH(QString, renderer);
        QFETCH(QByteArray, start);
        const ReportDocument doc = closing(2);
        const QString path = dir.filePath(file);
        rm->save(doc, path, renderer);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Eight bytes are enough to hold both "%PDF" and "{\rtf1".
        QVERIFY(f.read(8).startsWith(start));
    }

    void newSuitesHoldTheProject()
    {
        QTemporaryDir root;
        // A new empty suite must write the project under RPT/, holding only the closing report.
        SuiteBuilder::createEmptySuite(root.path(), SuiteBuilder::Options());
        const ReportProject project = ReportProject::load(root.filePath(QStringLiteral("RPT/rptConvenio.rav")));
        QCOMPARE(project.reportNames(), QStringList{QStringLiteral("rptFechPeriodo")});
    }

    void savingWhereNoFileCanBeWrittenFails()
    {
        const ReportDocument doc = closing(2);
        // The folder does not exist, so saving must throw whichever renderer the suffix picks,
        // including a plain text name.
        for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("a.rtf"), QStringLiteral("a.txt")})
            QVERIFY_THROWS_EXCEPTION(std::exception, rm->save(doc, dir.filePath(QStringLiteral("no/such/folder/")) + name));
    }
};

// QTEST_MAIN creates the application object that the printer, fonts and preview dialog need; the
// moc include follows because the class with Q_OBJECT lives in this .cpp.
QTEST_MAIN(TstReports)
#include "tst_reports.moc"
