/*
 * Turns a settlement command, a variant of three kinds, into the work it names. It reads the
 * command's convênio, period and payment date, and builds the SQL condition a preview counts. It
 * then hands the run to the convênio-wide code or the extrato-based code. A QuitaPedido is first
 * checked against the extrato's cached current order. Only after a run or a reversal returns
 * without throwing does the data module's pedidosAlterados hear which convênio changed.
 */
#include "settlement/ServicoQuitacao.h"

#include "data/CentralData.h"
#include "data/SqlText.h"
#include "settlement/Estorno.h"
#include "settlement/QuitacaoConvenio.h"
#include "settlement/QuitacaoExtrato.h"
#include "settlement/Registro.h"

#include <stdexcept>

namespace ServicoQuitacao {

namespace {

// Overload set built from lambdas: it inherits every lambda type and brings each call operator
// into scope, so std::visit calls the one whose parameter matches the active alternative.
template <typename... F> struct Casos : F... {
    using F::operator()...;
};

// The order the extrato's cache shows as current is the one the command names: the command never
// settles another row than the one the user confirmed.
void confereAtual(CentralData &dm, const QuitaPedido &p)
{
    // A closed cache, or one with no current record (recNo below zero), counts as a mismatch, the
    // same as a different station or number.
    const CachedTable &pedidos = dm.PEDIDOS;
    const bool mesmo = pedidos.isOpen() && pedidos.recNo() >= 0 &&
                       ChavePedido(pedidos.text(QStringLiteral("ESTACAO")), pedidos.value(QStringLiteral("NPEDIDO"))) == p.pedido;
    // Runs before any settlement call, so when it throws nothing has been written.
    if (!mesmo)
        throw std::runtime_error(
            (QStringLiteral("O pedido ") + p.pedido.texto() + QStringLiteral(" não é mais o pedido atual do extrato.")).toStdString());
}

}

QString convenio(const Comando &comando)
{
    // All three alternatives carry convenio, periodo and pagamento, so one generic lambda serves
    // every alternative here and in the next two accessors.
    return std::visit([](const auto &c) { return c.convenio; }, comando);
}

Periodo periodo(const Comando &comando)
{
    return std::visit([](const auto &c) { return c.periodo; }, comando);
}

QDate pagamento(const Comando &comando)
{
    return std::visit([](const auto &c) { return c.pagamento; }, comando);
}

QString condicao(const Comando &comando)
{
    return std::visit(Casos{
                          [](const QuitaConvenio &c) {
                              // The convênio command selects by the period's bounds in their SQL
                              // text form.
                              return QuitacaoConvenio::Sql::condicaoDoPeriodo(c.convenio, c.periodo.inicioSql(),
                                                                              c.periodo.fimSql());
                          },
                          [](const QuitaPedido &c) {
                              // A single order is selected by its station and number alone; the
                              // command's period plays no part in the condition.
                              return QuitacaoExtrato::Sql::condicaoDoPedido(c.pedido.estacao(), c.pedido.numero());
                          },
                          [](const QuitaExtrato &c) {
                              return QuitacaoExtrato::Sql::condicaoDosAbertos(c.convenio, c.periodo.inicioSql(),
                                                                              c.periodo.fimSql());
                          },
                      },
                      comando);
}

// The preview counts what condicao selects, so the figures the user confirms come from the same
// rows the run settles.
Registro::Previa previa(Connection &central, const Comando &comando) { return Registro::previa(central, condicao(comando)); }

MotorQuitacao::Resultado executa(CentralData &dm, ContextoQuitacao c, const Comando &comando,
                                 const MotorQuitacao::Opcoes &opcoes, const MotorQuitacao::Progresso &progresso)
{
    // `c` is a copy, so replacing its convênio with the command's leaves the caller's context
    // untouched.
    c.convenioAtual = convenio(comando);
    const MotorQuitacao::Resultado feita = std::visit(
        Casos{
            [&](const QuitaConvenio &q) {
                // QuitaConvenio takes progresso before opcoes; the two extrato calls below take
                // opcoes first.
                return QuitacaoConvenio::QuitaConvenio(dm, c, q.periodo.inicio, q.periodo.fim, q.pagamento, progresso, opcoes);
            },
            [&](const QuitaPedido &q) {
                confereAtual(dm, q);
                return QuitacaoExtrato::QuitaPedidoSelecionado(dm, c, q.periodo.inicio, q.periodo.fim, q.pagamento, opcoes,
                                                               progresso);
            },
            [&](const QuitaExtrato &q) {
                return QuitacaoExtrato::QuitaPeriodo(dm, c, q.periodo.inicio, q.periodo.fim, q.pagamento, opcoes, progresso);
            },
        },
        comando);
    // Reached only when the visit returned, so listeners are told only of committed work.
    dm.pedidosAlterados.avisa(c.convenioAtual);
    return feita;
}

void estorna(CentralData &dm, const ContextoQuitacao &c, const Estorna &estorno)
{
    // The listeners get the convênio that Estorno::estorna returns, not the one in `c`; the empty
    // braces pass a default-constructed fourth argument.
    const QString convenio = Estorno::estorna(dm, estorno.codigo, c, estorno.motivo, {}, estorno.autorizadoPor);
    dm.pedidosAlterados.avisa(convenio);
}

}
