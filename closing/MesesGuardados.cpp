/*
 * Keeps each database and day's sum of months in a file in the user's cache folder, written with
 * QDataStream. guarda writes a header (marker, version, database, day, time of writing, months)
 * and then each convênio's name with its figures as SQL text; le reads the same fields in the same
 * order. Any stream error, mismatch or unparsable figure makes le return nullopt, and any folder
 * or file failure makes guarda write nothing.
 */
#include "closing/MesesGuardados.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace MesesGuardados {

namespace {

constexpr quint32 Marca = 0x4d455345;   // "MESE"
constexpr quint16 Versao = 1;

QString arquivo(const QString &database, const QDate &referencia)
{
    // The name is the SHA-1 hex of the database and ISO day joined by '|', so any database string
    // yields a name of hex digits only.
    const QByteArray chave = (database + QLatin1Char('|') + referencia.toString(Qt::ISODate)).toUtf8();
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/meses-de-todos/") +
           QString::fromLatin1(QCryptographicHash::hash(chave, QCryptographicHash::Sha1).toHex()) + QStringLiteral(".dat");
}

}

std::optional<Guardados> le(const QString &database, const QDate &referencia)
{
    QFile f(arquivo(database, referencia));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&f);
    quint32 marca = 0;
    quint16 versao = 0;
    QString deQual;
    QDate dia;
    Guardados g;
    qint32 convenios = 0;
    in >> marca >> versao >> deQual >> dia >> g.somadosEm >> g.meses.months >> convenios;
    // Another database or day under the same name is not this one's sum.
    if (in.status() != QDataStream::Ok || marca != Marca || versao != Versao || deQual != database || dia != referencia ||
        convenios < 0)
        return std::nullopt;
    for (qint32 c = 0; c < convenios; ++c) {
        QString nome;
        QStringList valores;   // open and settled of each month, as their SQL text
        in >> nome >> valores;
        // Two strings per month: with 12 months the list must hold exactly 24, or the file does
        // not match.
        if (in.status() != QDataStream::Ok || valores.size() != 2 * g.meses.months.size())
            return std::nullopt;
        QList<MonthFigures> mes;
        for (qsizetype i = 0; i < valores.size(); i += 2) {
            // One figure that does not parse rejects the whole file rather than keeping part of
            // the sum.
            const std::optional<Decimal> aberto = Decimal::parse(valores[i]), quitado = Decimal::parse(valores[i + 1]);
            if (!aberto || !quitado)
                return std::nullopt;
            mes.append({*aberto, *quitado});
        }
        g.meses.byConvenio.insert(nome, mes);
    }
    return g;
}

void guarda(const QString &database, const QDate &referencia, const YearOfMonths &meses)
{
    const QString caminho = arquivo(database, referencia);
    if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
        return;
    // QSaveFile replaces the old file only at commit, so a write that stops midway leaves the
    // earlier sum readable.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&f);
    // This order must match the reads in le field for field.
    out << Marca << Versao << database << referencia << QDateTime::currentDateTime() << meses.months
        << qint32(meses.byConvenio.size());
    for (auto it = meses.byConvenio.cbegin(); it != meses.byConvenio.cend(); ++it) {
        QStringList valores;
        for (const MonthFigures &m : it.value())
            valores << m.open.toSqlText() << m.settled.toSqlText();
        out << it.key() << valores;
    }
    f.commit();
}

}
