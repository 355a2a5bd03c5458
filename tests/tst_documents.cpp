// The documents the module prints, side by side: the extrato, the company's extrato, the
// closing report and the list of settlements open the same way (the pharmacy, its CNPJ, the title),
// count their pages, show four-digit years, keep their totals on one line, say "(continuação)" where
// a block goes on to the next page, and are saved under a name that says what and when, in the
// user's documents folder.
#include "billing/window/ExtratoEmpresaDocumento.h"
#include "platform/Messages.h"
#include "platform/SaveFile.h"
#include "reports/ExtratoReport.h"
#include "reports/ReportModule.h"
#include "reports/ReportOutput.h"
#include "reports/ReportPreview.h"
#include "settlement/windows/RelatorioQuitacoes.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QBuffer>
#include <QImage>
#include <QtTest>

// Builds the four printed documents from fixture data and checks what they share: the header
// opening each page, the page count, four-digit years, continuation lines, totals drawn whole, and
// the name and folder a save proposes. The helpers in the anonymous namespace make the fixtures.
// The closing report is made by running a report layout through a ReportModule whose data sets
// come from lambdas. `pages` cuts a document's plain text into one string per page for the
// data-driven slots to walk. initTestCase points HOME and XDG_CONFIG_HOME into a temporary folder
// and sets the Brazilian Portuguese locale before any slot runs, so the expected Documents path
// and the number and date formats rest on it. The macro on this line lets ReportDocument be a
// QTest data column, and cleanup clears the save chooser after each slot.
Q_DECLARE_METATYPE(ReportDocument)

namespace {

// The pharmacy all four documents name; its 14-digit CNPJ is expected back on every page as "CNPJ
// 12.345.678/0001-90".
const Emitente kFarmacia{QStringLiteral("Farmácia Central"), QStringLiteral("12345678000190")};
const QDateTime kEmissao(QDate(2026, 4, 2), QTime(9, 5));

Decimal reais(qint64 centavos) { return Decimal(centavos, 2); }

// A statement of `pedidos` orders, each with `itens` products.
ExtratoData extrato(int pedidos, int itens, const Decimal &valor = reais(1990))
{
    // Same pharmacy, agreement and March period as the company statement below, so both file names
    // end in "Transportadora-Ébano-2026-03-01-a-2026-03-31".
    ExtratoData d;
    d.farmacia = kFarmacia.farmacia;
    d.cnpj = kFarmacia.cnpj;
    d.convenio = QStringLiteral("Transportadora Ébano");
    d.inicio = QDate(2026, 3, 1);
    d.fim = QDate(2026, 3, 31);
    d.emissao = kEmissao;
    for (int n = 1; n <= pedidos; ++n) {
        // Days cycle inside March: 1 + n % 28 gives the 2nd for n = 1 and the 1st for n = 28, so
        // 60 orders stay in the period; order 1 on 02/03/2026 is the line the continuation check
        // expects.
        PedidoDoExtrato o{QDate(2026, 3, 1 + n % 28), QStringLiteral("01"), n, QStringLiteral("Cliente %1").arg(n),
                         QStringLiteral("Dr. Médico"), QVariant::fromValue(valor), {}, {}};
        // Each product has quantity 1 at scale 0 and unit CX; eighty of them push a single order
        // over a page.
        for (int i = 1; i <= itens; ++i)
            o.itens << ItemDoExtrato{QStringLiteral("Produto %1").arg(i), QVariant::fromValue(Decimal(1, 0)), QStringLiteral("CX")};
        d.pedidos << o;
    }
    return d;
}

// A company statement of `funcionarios` employees with `pedidos` orders each.
ExtratoEmpresa extratoEmpresa(int funcionarios, int pedidos, const Decimal &valor = reais(1990))
{
    ExtratoEmpresa e;
    e.farmacia = kFarmacia.farmacia;
    e.cnpj = kFarmacia.cnpj;
    e.convenio = QStringLiteral("Transportadora Ébano");
    e.inicio = QDate(2026, 3, 1);
    e.fim = QDate(2026, 3, 31);
    e.emissao = kEmissao;
    for (int f = 1; f <= funcionarios; ++f) {
        // Registration 1000 + f, so the first employee is 1001, as in "Matrícula 1001 -
        // Funcionária 1 (continuação)".
        Funcionario func{QString::number(1000 + f), QStringLiteral("Funcionária %1").arg(f), {}};
        // Order numbers f * 1000 + n keep employees apart: employee 2's third order is 2003.
        for (int n = 1; n <= pedidos; ++n)
            func.pedidos << PedidoEmpresa{QDate(2026, 3, 1 + n % 28), QStringLiteral("01"), f * 1000 + n, valor};
        e.funcionarios << func;
    }
    return e;
}

QList<Registro::Quitacao> quitacoes(int quantas)
{
    QList<Registro::Quitacao> lista;
    // Built from the highest code down, so the list reaches the report in descending code order.
    for (int n = quantas; n >= 1; --n) {
        Registro::Quitacao q;
        q.codigo = n;
        q.comando = QStringLiteral("CONVENIO");
        q.dataHora = QDateTime(QDate(2026, 3, 31), QTime(17, 0));
        q.convenio = QStringLiteral("Transportadora Ébano");
        q.dataInicial = QDate(2026, 3, 1);
        q.dataFinal = QDate(2026, 3, 31);
        q.pagamento = QDate(2026, 4, 1);
        q.pedidos = 3;
        // 100,00 plus n cents, so each settlement's total differs: n = 7 gives 100,07.
        q.total = reais(10000 + n);
        q.usuario = QStringLiteral("MARIA");
        // Every fifth settlement (5, 10, 15, ...) carries a reversal time; eighty of them give
        // sixteen reversed.
        if (n % 5 == 0)
            q.estornoDataHora = QDateTime(QDate(2026, 4, 1), QTime(8, 0));
        lista << q;
    }
    return lista;
}

ReportDocument fechamento(int convenios)
{
    // The layout is read from the Qt resource; each addConnection below feeds one data set by
    // name, built when the lambda is called.
    ReportModule rm(QStringLiteral(":/reports/rptConvenio.rav"));
    // The pharmacy's header lines come from the same Emitente the other documents use.
    rm.addConnection(QStringLiteral("rdsEmitente"), [] { return kFarmacia.comoLinhas(); });
    rm.addConnection(QStringLiteral("rdsPeriodo"), [] {
        RowSet rs;
        rs.fields = {Field{QStringLiteral("DATAINICIAL"), Field::Date}, Field{QStringLiteral("DATAFINAL"), Field::Date}};
        rs.rows << QVector<QVariant>{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        return rs;
    });
    // `convenios` is captured by value, so the lambda still holds the count after this function
    // returns.
    rm.addConnection(QStringLiteral("rdsListarConvenio"), [convenios] {
        RowSet rs;
        // Field names in the order the row values below follow; each value sits in the field at
        // its position.
        for (const char *f : {"CONVENIO", "VALORAPAGAR", "VENCIMENTO", "PEDIDOSABERTOS", "VALORABERTO", "ATE30DIAS",
                              "DE31A60DIAS", "DE61A90DIAS", "MAISDE90DIAS"})
            rs.fields << Field{QString::fromLatin1(f)};
        // Row i: VALORAPAGAR is i,00 (i * 100 cents), VALORABERTO and ATE30DIAS are i * 10 cents,
        // the three older ranges zero; 150 rows run over pages.
        for (int i = 1; i <= convenios; ++i)
            rs.rows << QVector<QVariant>{QStringLiteral("Convênio %1").arg(i), QVariant::fromValue(reais(i * 100)), 10, 1,
                                         QVariant::fromValue(reais(i * 10)), QVariant::fromValue(reais(i * 10)),
                                         QVariant::fromValue(reais(0)), QVariant::fromValue(reais(0)),
                                         QVariant::fromValue(reais(0))};
        return rs;
    });
    rm.addConnection(QStringLiteral("rdsGraficoMeses"), [] {
        // A blank white 120 by 40 image, PNG-encoded into a byte array, fills the IMAGEM blob
        // field.
        QImage grafico(120, 40, QImage::Format_RGB32);
        grafico.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer must be open for writing before QImage::save can write into it.
        buffer.open(QIODevice::WriteOnly);
        grafico.save(&buffer, "PNG");
        RowSet rs;
        rs.fields = {Field{QStringLiteral("IMAGEM"), Field::Blob}, Field{QStringLiteral("REFERENCIA"), Field::Date}};
        rs.rows << QVector<QVariant>{png, QDate(2026, 3, 31)};
        return rs;
    });
    // Status display is turned off for this generation.
    rm.settings.showStatus = false;
    return *rm.generate(QStringLiteral("rptFechPeriodo"));
}

// Pages are taken as separated by a form feed on a line of its own, so this split gives one string
// per page.
QStringList pages(const ReportDocument &doc) { return doc.plainText().split(QStringLiteral("\n\f\n")); }

// The page's lines from the first one after the column titles' rule on: what the page opens with.
QString afterTitles(const QString &page, const QString &titles)
{
    // A missing title line gives an empty string, which fails the caller's startsWith check. The +
    // 1 steps over the newline after the titles: titles found at 40 with size 10 give the text
    // from 51 on.
    const qsizetype at = page.indexOf(titles);
    return at < 0 ? QString() : page.mid(at + titles.size() + 1);
}

} // namespace

class TstDocuments : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase()
    {
        // The save test expects the Documents folder under this temporary home.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    // savingProposesTheDocumentsFolderAndSaysWhere installs a chooser; resetting it after each
    // slot keeps it from reaching the next one.
    void cleanup() { SaveFile::setChooser({}); }

    void everyDocumentOpensTheSameWay_data()
    {
        QTest::addColumn<ReportDocument>("doc");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("arquivo");
        // Sizes are chosen so each document runs over more than one page: 60 orders of two
        // products, 30 employees of four orders, 150 convênios, 80 settlements.
        QTest::newRow("statement") << buildExtratoReport(extrato(60, 2)) << "Extrato do convênio - uso interno da farmácia"
                                   << "extrato-Transportadora-Ébano-2026-03-01-a-2026-03-31";
        QTest::newRow("company statement") << buildExtratoEmpresaReport(extratoEmpresa(30, 4)) << "Extrato para a empresa"
                                           << "extrato-empresa-Transportadora-Ébano-2026-03-01-a-2026-03-31";
        QTest::newRow("closing report") << fechamento(150) << "Fechamento de Convênios no Período"
                                        << "fechamento-2026-03-01-a-2026-03-31";
        QTest::newRow("settlements") << RelatorioQuitacoes::gera(quitacoes(80), kFarmacia, {}, kEmissao)
                                     << "Quitações de convênios" << "quitacoes-todos-2026-04-02";
    }

    // The pharmacy, its CNPJ and the title open every page; "Página n de m" ends it; no date shows a
    // two-digit year; the file name says what and when.
    void everyDocumentOpensTheSameWay()
    {
        QFETCH(ReportDocument, doc);
        QFETCH(QString, titulo);
        QFETCH(QString, arquivo);
        const QStringList paginas = pages(doc);
        // A single page would leave the per-page header and "Página n de m" checks untested across
        // breaks.
        QVERIFY2(paginas.size() > 1, "the document should run over pages");
        // Two-digit year: dd/dd/dd not followed by another digit. "02/04/2026" passes because its
        // "02/04/20" is followed by "2"; "02/04/26" matches.
        static const QRegularExpression anoCurto(QStringLiteral("\\b\\d\\d/\\d\\d/\\d\\d(?!\\d)"));
        for (int p = 0; p < paginas.size(); ++p) {
            // The name, the formatted CNPJ and the title each end with a newline at the top of
            // each page; the first 200 characters are shown on failure.
            QVERIFY2(paginas[p].startsWith(QStringLiteral("Farmácia Central\nCNPJ 12.345.678/0001-90\n") + titulo + QLatin1Char('\n')),
                     qPrintable(paginas[p].left(200)));
            // p is zero-based: the third of five pages must end with "Página 3 de 5".
            QVERIFY(paginas[p].endsWith(QStringLiteral("Página %1 de %2").arg(p + 1).arg(paginas.size())));
            QVERIFY2(!anoCurto.match(paginas[p]).hasMatch(), qPrintable(anoCurto.match(paginas[p]).captured()));
        }
        // The name has no extension; the save test expects ".pdf" added to it.
        QCOMPARE(doc.name, arquivo);
    }

    void blockGoingOnToTheNextPageSaysSo_data()
    {
        QTest::addColumn<ReportDocument>("doc");
        QTest::addColumn<QString>("titulos");
        QTest::addColumn<QString>("continua");
        // One order of eighty products; one employee of eighty orders.
        QTest::newRow("statement") << buildExtratoReport(extrato(1, 80)) << "Data\tPedido\tCliente\tMédico\tValor restante"
                                   << "02/03/2026\t01-1\tCliente 1\tDr. Médico\n(continuação)";
        // The statement repeats the order's line without its value and puts "(continuação)" on the
        // next line; the company statement puts it after the employee's heading on the same line.
        QTest::newRow("company statement") << buildExtratoEmpresaReport(extratoEmpresa(1, 80)) << "Data\tPedido\tValor"
                                           << "Matrícula 1001 - Funcionária 1 (continuação)\n";
    }

    // Each following page opens, under the column titles, with the line of the block that goes on;
    // its value is not repeated, so nothing is counted twice.
    void blockGoingOnToTheNextPageSaysSo()
    {
        QFETCH(ReportDocument, doc);
        QFETCH(QString, titulos);
        QFETCH(QString, continua);
        const QStringList paginas = pages(doc);
        QVERIFY(paginas.size() >= 2);
        // The first page opens no block left over from before, so it must never say
        // "(continuação)".
        QVERIFY(!paginas.first().contains(QStringLiteral("(continuação)")));
        for (int p = 1; p < paginas.size(); ++p) {
            // The page's text after its column titles must open with the continued block's line.
            const QString abre = afterTitles(paginas[p], titulos);
            QVERIFY2(abre.startsWith(continua), qPrintable(abre.left(200)));
        }
    }

    void totalsStayOnOneLine_data()
    {
        QTest::addColumn<ReportDocument>("doc");
        QTest::addColumn<QString>("total");
        // 123456789012 cents, ten digits before the comma, to be wider than the column the total
        // would sit in.
        const Decimal grande = reais(123456789012LL);
        QTest::newRow("statement") << buildExtratoReport(extrato(1, 1, grande)) << "R$ 1.234.567.890,12";
        QTest::newRow("company statement") << buildExtratoEmpresaReport(extratoEmpresa(1, 1, grande)) << "R$ 1.234.567.890,12";
        // One settlement, code 1, with its total replaced by the large amount.
        QList<Registro::Quitacao> uma = quitacoes(1);
        uma[0].total = grande;
        QTest::newRow("settlements") << RelatorioQuitacoes::gera(uma, kFarmacia, {}, kEmissao) << "R$ 1.234.567.890,12";
    }

    // A total too wide for the column it would sit in is drawn whole, on one line, in a box that
    // holds it.
    void totalsStayOnOneLine()
    {
        QFETCH(ReportDocument, doc);
        QFETCH(QString, total);
        const QList<PlacedText> &texts = doc.pages.last().texts;
        // Searched from the last placed text back. In the one-order fixtures the order's own value
        // equals the total, so the last match is taken as the total.
        const auto it = std::find_if(texts.crbegin(), texts.crend(), [&](const PlacedText &t) { return t.text.contains(total); });
        QVERIFY2(it != texts.crend(), qPrintable(doc.plainText().right(300)));
        // The whole text must be the amount alone, so it was not split across lines or pieces.
        QCOMPARE(it->text, total);
        // The 1e-6 allows for floating-point rounding of the measured width against the box.
        QVERIFY(ReportOutput::textWidth(doc, it->font, it->text) <= it->box.width() + 1e-6);
    }

    // Save proposes the document's name in the user's documents folder, saves there and says where.
    void savingProposesTheDocumentsFolderAndSaysWhere()
    {
        const ReportDocument doc = buildExtratoReport(extrato(2, 1));
        QString proposto;
        // Returning the proposed path unchanged acts as a user who accepts it; the proposal is
        // kept for the comparison below.
        SaveFile::setChooser([&](const QString &path, const QString &, QString *) {
            proposto = path;
            return path;
        });
        // Collects the messages the dialog would show, in order.
        Messages::Recorder messages;
        // The preview is given a writer that writes the document as a PDF to the chosen path.
        ReportPreviewDialog preview(ReportSettings(), ReportModule::renderers(),
                                    {{}, [](const ReportDocument &d, const QString &path, const QString &) {
                                         ReportOutput::writePdf(d, path);
                                     }},
                                    doc);
        preview.saveReport();
        // The document's name, plus ".pdf", under Documents in the temporary home set in
        // initTestCase.
        const QString esperado = QDir(home.path()).filePath(QStringLiteral("Documents/extrato-Transportadora-Ébano-2026-03-01-a-2026-03-31.pdf"));
        QCOMPARE(proposto, esperado);
        // A non-empty file shows the writer ran at the proposed path.
        QVERIFY(QFileInfo(esperado).size() > 0);
        // The only message is the one saying where the file went.
        QCOMPARE(messages.messages, QStringList{QStringLiteral("Arquivo salvo em %1.").arg(esperado)});
    }
};

QTEST_MAIN(TstDocuments)
#include "tst_documents.moc"
