#pragma once
#include "data/Connection.h"
#include "data/SqlText.h"

#include <QFuture>

#include <memory>
#include <optional>

// A select run on a connection of its own, on a thread of its own, while the caller goes on with its
// other reads: over a network their round trips overlap instead of following one another. The
// connection is used by nothing else meanwhile.
class LeituraAuxiliar {
public:
    LeituraAuxiliar(Connection &connection, const SqlText::ComValores &sql);
    ~LeituraAuxiliar();   // a read still running is cancelled and waited for
    LeituraAuxiliar(const LeituraAuxiliar &) = delete;
    // Attaches the connection on a thread of its own (a select of nothing), while the caller goes on.
    static std::unique_ptr<LeituraAuxiliar> anexa(Connection &connection);
    LeituraAuxiliar &operator=(const LeituraAuxiliar &) = delete;

    // The rows, once the read has ended (waited for with the event loop turning, so that a window
    // waiting for the server can show and cancel it). None when it failed: the caller reads as it
    // would have without it. A read cancelled (Connection::cancel) raises its cancellation.
    std::optional<RowSet> resultado();
    // Ends the read if it still runs.
    void cancela();
    bool terminou() const { return m_leitura.isFinished(); }
    Connection &connection() const { return m_connection; }

private:
    struct Lida {
        RowSet linhas;
        std::exception_ptr falha;
        bool cancelada = false;
    };
    Connection &m_connection;
    QFuture<Lida> m_leitura;
};
