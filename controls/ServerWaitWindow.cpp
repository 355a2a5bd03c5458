/*
 * Runs a blocking attach or read while a modal window offers Cancelar once the wait passes a
 * delay. conecta and le build the window on the stack and call espera, which arms a single-shot
 * timer to show it and runs the call under BackgroundCalls. cancela cancels the connection and the
 * statements of m_tambem, only once. For as long as the window exists, an application-wide event
 * filter swallows user input meant for other windows and their close events.
 */
#include "controls/ServerWaitWindow.h"

#include "data/Connection.h"
#include "platform/ShutdownSignals.h"
#include "platform/UserInput.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

ServerWaitWindow::ServerWaitWindow(Connection &connection, const QString &texto, QWidget *parent)
    : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("ServerWaitWindow"));
    setWindowTitle(QStringLiteral("Cadastro de Convênios"));
    setWindowModality(Qt::ApplicationModal);
    Mensagem = new QLabel(texto, this);
    Mensagem->setTextFormat(Qt::PlainText);
    BotCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotCancelar->setObjectName(QStringLiteral("BotCancelar"));
    BotCancelar->setAutoDefault(true);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotCancelar);
    botoes->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Mensagem);
    layout->addLayout(botoes);
    connect(BotCancelar, &QPushButton::clicked, this, &ServerWaitWindow::cancela);
    // Esc and the close box reject the dialog: the same as Cancelar.
    connect(this, &QDialog::rejected, this, &ServerWaitWindow::cancela);
    // The filter sees every object's events until the destructor removes it.
    qApp->installEventFilter(this);
}

ServerWaitWindow::~ServerWaitWindow() { qApp->removeEventFilter(this); }

namespace {
// Keeps the text before the first colon: "srv:C:/dados/x.fdb" gives "srv".
QString endereco(const QString &database) { return database.section(QLatin1Char(':'), 0, 0); }
}

QString ServerWaitWindow::textoConectando(const QString &database)
{
    return QStringLiteral("Conectando ao servidor ") + endereco(database) + QStringLiteral("…");
}

QString ServerWaitWindow::textoAguardando(const QString &database)
{
    return QStringLiteral("Aguardando o servidor ") + endereco(database) + QStringLiteral("…");
}

void ServerWaitWindow::espera(int esperaMs, const std::function<void()> &chamada)
{
    // The timer belongs to espera: when chamada returns before esperaMs, the timer is destroyed
    // and the window never shows.
    QTimer mostra;
    mostra.setSingleShot(true);
    connect(&mostra, &QTimer::timeout, this, [this] {
        show();
        raise();
        activateWindow();
        BotCancelar->setFocus();
    });
    mostra.start(esperaMs);
    // The calls run on a thread of their own while this thread turns its event loop.
    BackgroundCalls fundo;
    // A failure raised by chamada leaves espera just as it was raised.
    chamada();
}

bool ServerWaitWindow::conecta(Connection &connection, QWidget *parent)
{
    // Already open or local: open() is called directly, with no window.
    if (connection.isOpen() || !connection.isRemote()) {
        connection.open();
        return true;
    }
    ServerWaitWindow janela(connection, textoConectando(connection.database()), parent);
    try {
        janela.espera(EsperaMs, [&connection] { connection.open(); });
    } catch (...) {
        // A cancel surfaces as a failure of open(); it becomes false only when the user or a
        // shutdown signal caused it, and is raised again otherwise.
        if (janela.m_cancelado || ShutdownSignals::requested())
            return false;
        throw;
    }
    return true;
}

void ServerWaitWindow::le(Connection &connection, QWidget *parent, const std::function<void()> &leitura,
                          const QList<Connection *> &tambem)
{
    // Inside another BackgroundCalls the read runs directly, so waits never nest.
    if (!connection.isRemote() || BackgroundCalls::active()) {
        leitura();
        return;
    }
    ServerWaitWindow janela(connection, textoAguardando(connection.database()), parent);
    janela.m_tambem = tambem;
    janela.espera(EsperaLeituraMs, leitura);
}

void ServerWaitWindow::cancela()
{
    // Both the button and the rejected signal reach here; the flag makes the cancel happen only
    // once.
    if (m_cancelado)
        return;
    m_cancelado = true;
    BotCancelar->setEnabled(false);
    // The main connection is cancelled; the other connections have only their statements ended.
    m_connection.cancel();
    for (Connection *c : m_tambem)
        c->cancelStatement();
}

bool ServerWaitWindow::dentro(QObject *watched) const
{
    // The user's input reaches the window system's window before its widgets.
    if (watched == static_cast<QObject *>(windowHandle()))
        return true;
    for (QObject *o = watched; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

// Only this window takes the user's input, and the program's other windows do not close under the
// wait (a signal still closes them).
bool ServerWaitWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event))
        return !dentro(watched);
    // A close of another window is swallowed unless a shutdown signal was requested; this window's
    // own close passes and rejects it.
    if (event->type() == QEvent::Close)
        return !dentro(watched) && !ShutdownSignals::requested();
    return false;
}
