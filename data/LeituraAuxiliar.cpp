/*
 * Runs one select on a given connection from a pool of eight threads and hands back its rows
 * later. The constructor starts the work at once; failures are caught on the worker and stored in
 * the result instead of escaping there. resultado waits with a local event loop, cancela stops a
 * running statement, and the destructor cancels and then waits, so no read outlives its object.
 */
#include "data/LeituraAuxiliar.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

namespace {
// The reads run beside the caller's: a pool of their own, so that none waits for a thread of the
// global one (as many as the machine's cores, some busy elsewhere).
QThreadPool &pool()
{
    static QThreadPool *p = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(8);
        return created;
    }();
    return *p;
}
}

LeituraAuxiliar::LeituraAuxiliar(Connection &connection, const SqlText::ComValores &sql) : m_connection(connection)
{
    Connection *c = &connection;
    m_leitura = QtConcurrent::run(&pool(), [c, sql] {
        Lida l;
        try {
            l.linhas = c->query(sql.texto, sql.valores, Connection::Prepare::Keep);
        } catch (const DatabaseError &e) {
            // The flag lets resultado rethrow a cancellation while turning every other failure
            // into an empty optional.
            l.cancelada = e.cancelled();
            l.falha = std::current_exception();
        } catch (...) {
            l.falha = std::current_exception();
        }
        return l;
    });
}

std::unique_ptr<LeituraAuxiliar> LeituraAuxiliar::anexa(Connection &connection)
{
    return std::make_unique<LeituraAuxiliar>(connection,
                                             SqlText::ComValores{QStringLiteral("select 1 from RDB$DATABASE"), {}});
}

LeituraAuxiliar::~LeituraAuxiliar()
{
    cancela();
    m_leitura.waitForFinished();
}

void LeituraAuxiliar::cancela()
{
    // cancelStatement leaves an idle connection untouched, so a read that just ended does not make
    // the next statement fail as cancelled.
    if (!m_leitura.isFinished())
        m_connection.cancelStatement();
}

std::optional<RowSet> LeituraAuxiliar::resultado()
{
    if (!m_leitura.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<Lida> vigia;
        QObject::connect(&vigia, &QFutureWatcher<Lida>::finished, &loop, &QEventLoop::quit);
        vigia.setFuture(m_leitura);
        // Checked again: a read that ended before the watcher was set should not start a loop.
        if (!m_leitura.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const Lida l = m_leitura.result();
    if (l.cancelada)
        std::rethrow_exception(l.falha);
    if (l.falha)
        return std::nullopt;
    return l.linhas;
}
