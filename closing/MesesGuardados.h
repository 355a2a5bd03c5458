#pragma once
#include "closing/ClosingFigures.h"

#include <QDateTime>
#include <optional>

// The last sum of every convênio's months, kept on this workstation (the user's cache folder) for
// each database and reference day. The chart of all convênios shows it at once, said to be from
// that moment, while the sum is made again; nothing else reads it. Kept only to save time: a
// folder that cannot be written, or a file that cannot be read, leaves the chart to wait for the
// sum as it would without it.
namespace MesesGuardados {

struct Guardados {
    YearOfMonths meses;
    QDateTime somadosEm;
};

std::optional<Guardados> le(const QString &database, const QDate &referencia);
void guarda(const QString &database, const QDate &referencia, const YearOfMonths &meses);

}
