#include "data/InterfaceData.h"

#include "data/CentralData.h"
#include "data/LeituraAuxiliar.h"
#include "data/LinkSettings.h"
#include "platform/SuitePaths.h"


InterfaceData::InterfaceData(const QString &serverAddress, const QString &estacaoAtual)
    : Periodo(SQLConnection1, QStringLiteral("Periodo"),
              QStringLiteral("select DATAINICIAL, DATAFINAL, HORAINICIAL, HORAFINAL, CHAVE, ESTACAO, NPEDIDO, "
                             "NFORMULA, VALORTOTAL, VALORTOTAL2 from PERIODO"),
              {}, CachedTable::WhereMode::AllColumns),
      SQLQuery1(SQLConnection2, QStringLiteral("SQLQuery1"))
{
    for (Connection *c : {&SQLConnection1, &SQLConnection2}) {
        c->setRole(QStringLiteral("RoleName"));
        c->setCharSet(QStringLiteral("win1252"));
        c->setDatabase(SuitePaths::map(QStringLiteral("c:\\praxolin\\interfac\\praxolin.bd")));
    }
    // Read at every opening of an extrato and after every change of its period.
    Periodo.setCommandText(Periodo.commandText(), {}, Connection::Prepare::Keep);
    // The period record is written back after every post that changed it: every row tried, then
    // re-read. A post that changed nothing sends nothing (over a network, a round trip or two less
    // for each command confirmed with the stored period), and the command goes on with the record
    // as the dialog showed it.
    Periodo.afterPost = [this] {
        if (Periodo.hasPendingUpdates())
            Periodo.writeBack(-1);
    };
    try {
        DataModuleCreate(serverAddress, estacaoAtual);
    } catch (const std::exception &e) {
        m_creationError = QString::fromUtf8(e.what());
    }
}

InterfaceData::~InterfaceData() = default;

void InterfaceData::preparaVerificacao()
{
    if (m_preparo || SQLConnection2.isOpen() || !SQLConnection2.isRemote())
        return;
    m_preparo = LeituraAuxiliar::anexa(SQLConnection2);
}

void InterfaceData::aguardaPreparo()
{
    if (!m_preparo)
        return;
    try {
        m_preparo->resultado();
    } catch (const DatabaseError &) {
        // Cancelled: the check attaches itself.
    }
    m_preparo.reset();
}

bool InterfaceData::preparoEmCurso() const { return m_preparo && !m_preparo->terminou(); }

void InterfaceData::DataModuleCreate(const QString &serverAddress, const QString &estacaoAtual)
{
    // The workstation code is still empty at start-up, so both connections end on the shared
    // interface database.
    SQLConnection1.setClientLibrary(clientLibraryFrom(SuitePaths::map(QStringLiteral("c:\\praxolin\\CaminhoGDS.txt"))));
    const QString path1 = QStringLiteral("C:\\praxolin\\interfac") + estacaoAtual + QStringLiteral("\\praxolin.bd");
    const QString path2 = QStringLiteral("C:\\praxolin\\interfac\\praxolin.bd");
    SQLConnection1.close();
    m_param1 = composeDatabaseParameter(serverAddress, path1);
    SQLConnection1.setDatabase(connectionStringFor(serverAddress, path1));
    SQLConnection2.setClientLibrary(QStringLiteral("gds32.dll"));
    SQLConnection2.close();
    m_param2 = composeDatabaseParameter(serverAddress, path2);
    SQLConnection2.setDatabase(connectionStringFor(serverAddress, path2));
    const LinkSettings link = LinkSettings::read(LinkSettings::defaultFile());
    for (Connection *c : {&SQLConnection1, &SQLConnection2}) {
        c->setUnavailable(serverAddressProblem(serverAddress));
        link.applyTo(*c);
    }
}
