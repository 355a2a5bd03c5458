#pragma once
#include <QObject>
#include <QString>

// Said once a settlement or a reversal is committed, never before nor after a failure: whose orders
// it changed. The windows that show that convênio's orders read them again from it, whichever
// window ran the command.
class PedidosAlterados : public QObject {
    Q_OBJECT
public:
    void avisa(const QString &convenio) { emit doConvenio(convenio); }

signals:
    void doConvenio(const QString &convenio);
};
