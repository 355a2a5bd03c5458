/*
 * Runs the flow every settlement window shares: build the question from the command, its context
 * and a fresh preview, ask, and run. While the engine reports that the confirmed preview no longer
 * holds, it asks again with the new figures. The run goes through ServicoQuitacao with an optional
 * wait panel and hooks that show waits for another station's work on the convênio. A failure
 * becomes one reported message; a success shows a message that can open the receipt.
 */
#include "settlement/windows/Confirmacao.h"

#include "data/SqlText.h"
#include "platform/ErrorReporter.h"
#include "platform/Failure.h"
#include "platform/Messages.h"
#include "settlement/Atomic.h"
#include "settlement/windows/WaitPanel.h"
#include "data/CentralData.h"

#include <QScopeGuard>
#include "settlement/windows/Comprovante.h"

#include <QLocale>

namespace Confirmacao {

QString texto(const Dados &d)
{
    QStringList linhas;
    // On a repeated question the warning comes first, separated from the question by a blank line.
    if (!d.aviso.isEmpty())
        linhas << d.aviso << QString();
    linhas << (d.pedido.isEmpty() ? QStringLiteral("Confirma a quitação?") : QStringLiteral("Confirma a quitação do pedido ") + d.pedido + QLatin1Char('?'));
    linhas << QString();
    linhas << QStringLiteral("Convênio: ") + d.contexto.convenioAtual;
    linhas << QStringLiteral("Período: ") + SqlText::dateDMY(d.di) + QStringLiteral(" a ") + SqlText::dateDMY(d.df);
    linhas << QStringLiteral("Data de pagamento: ") + SqlText::dateDMY(d.pagamento);
    const QLocale locale;
    linhas << QStringLiteral("Pedidos: ") + locale.toString(d.previa.pedidos) +
                  QStringLiteral(", valor restante total: R$ ") + d.previa.total.toDisplayText(locale, 2);
    if (d.previa.jaPagos > 0) {
        linhas << QStringLiteral("Dos quais já pagos antes, que só recebem a nova data de pagamento: ") +
                      locale.toString(d.previa.jaPagos) + QStringLiteral(", valor restante de R$ ") +
                      d.previa.totalJaPagos.toDisplayText(locale, 2);
        // The amount to receive now is the total less what was already paid, rescaled to two
        // places, e.g. 300,00 with 100,00 already paid gives 200,00.
        linhas << QStringLiteral("A receber agora: R$ ") +
                      (d.previa.total - d.previa.totalJaPagos).rescaled(2).toDisplayText(locale, 2);
    }
    // The cash-register line is added only in cash-register mode.
    if (d.contexto.rodandoNoCaixa())
        linhas << QStringLiteral("Caixa: ") + d.contexto.caixaAtual + QStringLiteral(", sessão: ") +
                      d.contexto.sessaoCaixa + QStringLiteral(", forma de pagamento: ") + d.contexto.formaPagCaixa;
    return linhas.join(QLatin1Char('\n'));
}

bool pergunta(const Dados &dados) { return Messages::confirm(texto(dados)); }

std::optional<MotorQuitacao::Resultado>
confirmaEExecuta(Dados dados, Connection &central, const QString &condicao,
                 const std::function<MotorQuitacao::Resultado(const MotorQuitacao::Opcoes &)> &executa)
{
    MotorQuitacao::Opcoes opcoes;
    // The record is kept only when its tables exist; otherwise the result comes back with code 0.
    opcoes.registra = Registro::disponivel(central);
    // Read once before the loop; later passes use the figures carried by PreviaMudou.
    dados.previa = Registro::previa(central, condicao);
    for (;;) {
        // Checked on every pass, so a retry whose new preview finds no orders is refused too.
        if (dados.previa.pedidos == 0) {
            Messages::show(QStringLiteral("Nenhum pedido no período."));
            return std::nullopt;
        }
        if (!pergunta(dados))
            return std::nullopt;
        // The engine compares this with what it finds and throws PreviaMudou when they differ,
        // having settled nothing.
        opcoes.confirmada = dados.previa;
        try {
            return executa(opcoes);
        } catch (const MotorQuitacao::PreviaMudou &mudou) {
            // Only PreviaMudou is caught; any other exception leaves the loop and reaches the
            // caller.
            dados.previa = mudou.agora();
            dados.aviso = QStringLiteral("Os pedidos mudaram depois da sua confirmação (outra estação os alterou) e "
                                         "nada foi quitado. Confira os novos valores.");
        }
    }
}

Dados dadosDe(const ContextoQuitacao &contexto, const ServicoQuitacao::Comando &comando)
{
    Dados d;
    d.contexto = contexto;
    // The convênio shown comes from the command, the same one ServicoQuitacao::executa puts in the
    // context.
    d.contexto.convenioAtual = ServicoQuitacao::convenio(comando);
    const Periodo periodo = ServicoQuitacao::periodo(comando);
    d.di = periodo.inicio;
    d.df = periodo.fim;
    d.pagamento = ServicoQuitacao::pagamento(comando);
    // Only a single-order command names an order; otherwise `pedido` stays empty and the question
    // is the general one.
    if (const auto *p = std::get_if<ServicoQuitacao::QuitaPedido>(&comando))
        d.pedido = p->pedido.texto();
    return d;
}

bool quita(CentralData &dm, const ContextoQuitacao &contexto, const ServicoQuitacao::Comando &comando,
           const Reacoes &reacoes)
{
    Connection &central = dm.SQLConnection1;
    const auto executa = [&](const MotorQuitacao::Opcoes &opcoes) {
        // `antes` runs after confirmation, inside the try of the caller, so a failure there is
        // reported like a failed run; it runs again on each retry.
        if (reacoes.antes)
            reacoes.antes();
        MotorQuitacao::Progresso progresso;
        // The progress callbacks capture by reference; they live only as long as this call.
        if (reacoes.painel) {
            reacoes.painel->mostra();
            progresso.inicio = [&](int total) { reacoes.painel->inicia(total); };
            progresso.passo = [&](int n) { reacoes.painel->avanca(n); };
            progresso.feito = [&](int n) { reacoes.painel->conclui(n); };
        }
        // Hides the panel on return and on throw alike.
        const auto esconde = qScopeGuard([&] {
            if (reacoes.painel)
                reacoes.painel->esconde();
        });
        ContextoQuitacao c = contexto;
        // The hooks in `c` capture the local waiter by reference and are used only during this
        // run.
        EsperaPeloConvenio espera(reacoes.painel);
        c.aguardandoConvenio = [&espera] { espera.aguarda(); };
        // The claim callback is set only when the waiter reports it follows the claim on its own.
        if (espera.acompanhaSozinha())
            c.reivindicando = [&espera](bool enviada) { espera.acompanhaReivindicacao(enviada); };
        return ServicoQuitacao::executa(dm, c, comando, opcoes, progresso);
    };
    std::optional<MotorQuitacao::Resultado> feita;
    try {
        feita = confirmaEExecuta(dadosDe(contexto, comando), central, ServicoQuitacao::condicao(comando), executa);
    } catch (...) {
        // The failure's message is taken first, so it leads even if the refresh below also fails.
        QString mensagem = Atomic::mensagemDeFalha(std::current_exception());
        // One message: the failure first, and after it why the window may show stale figures.
        if (reacoes.aposFalha) {
            try {
                reacoes.aposFalha();
            } catch (...) {
                // A failed refresh is appended to the message, not raised, so the original failure
                // is still reported.
                mensagem += QStringLiteral("\n\nA janela não pôde ser atualizada: ") +
                            Failure::messageOf(std::current_exception());
            }
        }
        ErrorReporter::report(mensagem);
        return false;
    }
    // An empty result means the user cancelled or there was nothing to settle; that message was
    // already shown.
    if (!feita)
        return false;
    concluido(central, *feita);
    return true;
}

QString sucesso(const MotorQuitacao::Resultado &feita)
{
    QString s = QStringLiteral("Procedimento concluído com sucesso.\n") + feita.quitacao.resumo();
    // Code 0 means the run kept no record, so the message says where the record tables come from.
    if (feita.codigo == 0)
        s += QStringLiteral("\nNenhum registro desta quitação foi guardado: o banco central não tem as tabelas do "
                            "registro das quitações. Elas são acrescentadas por praxolin-setup --suite <pasta da suíte> "
                            "--upgrade.");
    return s;
}

void concluido(Connection &central, const MotorQuitacao::Resultado &feita)
{
    // True when the user picked the receipt option.
    if (Messages::showWithOption(sucesso(feita), QStringLiteral("&Comprovante")))
        Comprovante::mostra(central, feita);
}

}
