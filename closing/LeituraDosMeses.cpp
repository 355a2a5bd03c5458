/*
 * Sums every convênio's months on a pooled thread through a connection copied for that reading,
 * and tells the outcome on this object's thread when the QFutureWatcher finishes. inicia cancels
 * and waits for any earlier reading, then starts the new one and at once emits the sum kept by
 * MesesGuardados. terminou keeps a successful sum and emits lidos, or emits falhou.
 */
#include "closing/LeituraDosMeses.h"

#include "closing/MesesGuardados.h"
#include "data/Connection.h"
#include "platform/Failure.h"

#include <QtConcurrent>

LeituraDosMeses::LeituraDosMeses(QObject *parent) : QObject(parent)
{
    connect(&m_leitura, &QFutureWatcher<Resultado>::finished, this, &LeituraDosMeses::terminou);
}

LeituraDosMeses::~LeituraDosMeses()
{
    // Disconnected first, so no outcome is told from the destructor.
    m_leitura.disconnect(this);
    cancela();
    m_leitura.waitForFinished();
}

void LeituraDosMeses::inicia(const Connection &modelo, const QDate &referencia)
{
    cancela();
    m_leitura.waitForFinished();
    m_cancelada = false;
    m_contada = false;
    // The lambda holds its own shared_ptr, so the thread's connection lives on even when m_conexao
    // is replaced by a later inicia.
    auto conexao = std::make_shared<Connection>(QStringLiteral("MesesDeTodos"));
    conexao->copySettingsFrom(modelo);
    m_conexao = conexao;
    m_database = modelo.database();
    m_referencia = referencia;
    m_leitura.setFuture(QtConcurrent::run([conexao, referencia] {
        Resultado r;
        try {
            r.meses = ClosingFigures::monthsByConvenio(*conexao, referencia);
            conexao->close();
        } catch (...) {
            r.falha = Failure::messageOf(std::current_exception());
        }
        return r;
    }));
    if (const auto g = MesesGuardados::le(m_database, m_referencia))
        emit guardados(g->meses, g->somadosEm);
}

bool LeituraDosMeses::emCurso() const { return m_leitura.isRunning(); }

void LeituraDosMeses::espera()
{
    if (!m_leitura.isRunning())
        return;
    m_leitura.waitForFinished();
    // espera tells the outcome itself; the finished signal that arrives afterwards finds m_contada
    // set and tells nothing.
    terminou();
}

void LeituraDosMeses::cancela()
{
    if (m_leitura.isRunning() && m_conexao) {
        m_cancelada = true;
        m_conexao->cancel();
    }
}

void LeituraDosMeses::terminou()
{
    // A cancelled reading is never told, neither its sum nor its failure.
    if (m_cancelada || m_contada)
        return;
    m_contada = true;
    const Resultado r = m_leitura.result();
    if (r.falha.isEmpty()) {
        MesesGuardados::guarda(m_database, m_referencia, r.meses);
        emit lidos(r.meses);
    }
    else
        emit falhou(r.falha);
}
