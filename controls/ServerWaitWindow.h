#pragma once
#include <QDialog>

#include <QList>

#include <functional>

class Connection;
class QLabel;
class QPushButton;

// While the program waits for its database server: once the server has not answered for a moment,
// a small window says so ("Conectando ao servidor <endereço>…" while attaching, "Aguardando o
// servidor <endereço>…" while a window reads) with "Cancelar". Cancelar, Esc and its close box end
// the call under way at once (Connection::cancel); the session's signals do the same through
// Connection::cancelAll. The rest of the program takes no input meanwhile. A database on this
// computer (the embedded engine) is used without it.
class ServerWaitWindow : public QDialog {
    Q_OBJECT
public:
    // Opens `connection` if it is not open. False when the attach was given up (the user or a
    // signal): the program is to end. A failure of the attach itself is raised as open() raises it.
    static bool conecta(Connection &connection, QWidget *parent = nullptr);

    // Runs a window's read of `connection`. A read given up fails as a cancelled call does (nothing
    // written; the next command attaches again); any other failure is raised as the read raised it.
    // A read inside another wait (a settlement's wait panel, another read) runs as it is. Cancelar
    // also ends the statements of `tambem`, connections that read for it on other threads.
    static void le(Connection &connection, QWidget *parent, const std::function<void()> &leitura,
                   const QList<Connection *> &tambem = {});

    // "Conectando ao servidor 192.168.0.10/3050…" for a connection string "host[/port]:path".
    static QString textoConectando(const QString &database);
    // "Aguardando o servidor 192.168.0.10/3050…"
    static QString textoAguardando(const QString &database);
    // How long a server may take before the window shows: attaching, and a window's read (which
    // over a slow link can take a second on its own).
    static constexpr int EsperaMs = 800;
    static constexpr int EsperaLeituraMs = 2500;

    QLabel *Mensagem = nullptr;
    QPushButton *BotCancelar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ServerWaitWindow(Connection &connection, const QString &texto, QWidget *parent);
    ~ServerWaitWindow() override;
    // Runs `chamada` with the calls to the server in the background, this window shown after `esperaMs`.
    void espera(int esperaMs, const std::function<void()> &chamada);
    void cancela();
    bool dentro(QObject *watched) const;

    Connection &m_connection;
    QList<Connection *> m_tambem;
    bool m_cancelado = false;
};
