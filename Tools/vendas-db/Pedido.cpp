/*
 * Takes an order from the command line and saves it in a device file through the same order
 * functions the application uses. ComandoPedido parses the items, opens the file, checks that
 * someone is logged in and that no order is being edited, and has MontaPedido write the header and
 * lines of the working order. SetPedido then turns that working order into a saved one. The
 * working order lives in the database, not in this code, so each failure after its writing starts
 * must end in CancelaPedido. Helpers report failure by returning false with the text in *erro.
 */
#include "Pedido.h"

#include "DbToolRemoto.h"
#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/Cabecalho.h"
#include "order/Catalogo.h"
#include "order/ItensConta.h"
#include "order/Pedido.h"
#include "order/ValorItem.h"

#include <QFileInfo>

namespace vendas::dbtool {

namespace {

const char* const kUsoPedido
    = "uso: vendas-db [--settings ARQUIVO] pedido BANCO --cliente CPF_CNPJ [--obs TEXTO] [--dispositivo ID]"
      " ITEM...\n"
      "  ITEM: PRODUTO:COR:TAMANHO:QUANT (produto de grade) ou PRODUTO:QUANT (produto sem grade)\n"
      "  --dispositivo: o identificador do aparelho de onde o banco veio (o \"IMEI:\" da tela de\n"
      "  configurações); sem ele, o desta máquina, como o aplicativo o calcula\n";

// The observation of a product's lines, as the grid and the quantity page keep it.
constexpr int kMaxObsItem = 50;

// One parsed ITEM argument. cor and tamanho have a meaning just when grade is true; otherwise they
// keep their defaults.
struct Item {
    QString produto;
    bool grade = false;
    int cor = 0;
    QString tamanho;
    double quant = 0;
};

// The number of parts decides the kind: "A1:3:M:2" is grid product A1, colour 3, size M, quantity
// 2, and "A1:2" is two of a product without grid. Three parts are refused, and a product code
// cannot contain a colon.
bool LeItem(const QString& texto, Item* item, QString* erro)
{
    const QStringList p = texto.split(u':');
    const bool grade = p.size() == 4;
    if ((p.size() != 2 && !grade) || p.first().trimmed().isEmpty()) {
        *erro = QStringLiteral("item inválido \"%1\": use PRODUTO:COR:TAMANHO:QUANT ou PRODUTO:QUANT")
                    .arg(texto);
        return false;
    }
    item->produto = p.first().trimmed();
    item->grade = grade;
    // Stays true for an item without grid, which has no colour to convert.
    bool ok = true;
    if (grade) {
        item->cor = p.at(1).trimmed().toInt(&ok);
        item->tamanho = p.at(2).trimmed();
    }
    double q = 0;
    if (!ok || (grade && item->tamanho.isEmpty()) || !LeQuantidade(p.last().trimmed(), &q)) {
        *erro = QStringLiteral("item inválido \"%1\": cor, tamanho ou quantidade ilegível").arg(texto);
        return false;
    }
    // Rounded before the test, so the value checked is the value stored. The smallest positive
    // result is 0.001; 0.0004 becomes 0 and is refused, as a negative quantity would be.
    item->quant = uUtil::RoundTo(q, 3);
    if (item->quant < 0.0005) {
        *erro = QStringLiteral("%1 Quantidade inválida, informe novamente").arg(p.last().trimmed());
        return false;
    }
    return true;
}

// Builds the stock message shared by both kinds of product. The size phrase is left out when
// tamanho is empty, which is how GravaSimples calls it.
QString Indisponivel(double pedida, const QString& tamanho, double disponivel)
{
    return QStringLiteral("Solicitado ") + FormataNumero(pedida, "#,##0.###")
        + (tamanho.isEmpty() ? QString() : QStringLiteral(" do tamanho ") + tamanho)
        + QStringLiteral(", mas só esta disponível ") + FormataNumero(disponivel, "#,##0.###")
        + QStringLiteral(". Verifique!!");
}

// The product's row in the product search (by its code), as the grid and the quantity page
// read it.
bool LinhaProduto(TDMConta& dm, const QString& produto, MemTable* produtos, int* linha, QString* erro)
{
    // The search may return other products as well, so the loop insists on an exact CODIGO and
    // takes the first match. On failure *linha is left unchanged.
    if (!GetProdutos(dm, produto, 0, produtos, erro))
        return false;
    for (int i = 0; i < produtos->linhas(); ++i)
        if (produtos->texto(i, QStringLiteral("CODIGO")) == produto) {
            *linha = i;
            return true;
        }
    *erro = QStringLiteral("produto %1 não encontrado no catálogo do dispositivo").arg(produto);
    return false;
}

// One colour of a grid product with its sizes, as the grid's size page confirms it.
bool GravaCor(TDMConta& dm, const QString& produto, int cor, const QVector<Item>& itens, const QString& obs,
    QString* erro)
{
    // Validates the whole colour first and writes it with a single GravaCorGrade call at the end,
    // so an unknown size or a lack of stock returns before any line of this colour is written.
    MemTable produtos, cores, tamanhos;
    int linha = -1;
    if (!LinhaProduto(dm, produto, &produtos, &linha, erro) || !GetProdutoCor(dm, produto, &cores, erro))
        return false;
    int linhaCor = -1;
    for (int i = 0; i < cores.linhas(); ++i)
        if (cores.inteiro(i, QStringLiteral("COD_COR")) == cor)
            linhaCor = i;
    if (linhaCor < 0) {
        *erro = QStringLiteral("o produto %1 não tem a cor %2").arg(produto).arg(cor);
        return false;
    }
    // The price type goes into the size query and also decides below which row supplies the price.
    const QString tipoPreco = produtos.texto(linha, QStringLiteral("TIPO_PRECO"));
    if (!GetProdutoTamanho(dm, produto, cor, QString(), tipoPreco, &tamanhos, erro))
        return false;
    // With type "2" each size has its own PRECO; with other types all sizes take the product row's
    // PRECO_UTILIZADO.
    const bool porTamanho = tipoPreco == QLatin1String("2");
    QVector<TamanhoGrade> grade;
    for (const Item& it : itens) {
        int t = -1;
        for (int i = 0; i < tamanhos.linhas(); ++i)
            if (tamanhos.texto(i, QStringLiteral("TAMANHO")) == it.tamanho)
                t = i;
        if (t < 0) {
            *erro = QStringLiteral("o produto %1 na cor %2 não tem o tamanho %3")
                        .arg(produto)
                        .arg(cor)
                        .arg(it.tamanho);
            return false;
        }
        const double disponivel = tamanhos.real(t, QStringLiteral("ESTOQUE"));
        // Stock limits the quantity only when the company reserves it (empenha); otherwise a size
        // with no stock can still be ordered.
        if (dm.estado.empenha && QuantidadeExcede(it.quant, disponivel)) {
            *erro = Indisponivel(it.quant, it.tamanho, disponivel);
            return false;
        }
        TamanhoGrade g;
        g.tamanho = it.tamanho;
        g.autoinc = tamanhos.valor(t, QStringLiteral("AUTOINC"));
        g.quant = it.quant;
        g.preco = porTamanho ? tamanhos.real(t, QStringLiteral("PRECO"))
                             : produtos.real(linha, QStringLiteral("PRECO_UTILIZADO"));
        grade.append(g);
    }
    CorGrade c;
    c.codProd = produto;
    c.nome = produtos.valor(linha, QStringLiteral("NOME"));
    c.codigoCor = cores.valor(linhaCor, QStringLiteral("COD_COR"));
    c.codigoCorForn = cores.valor(linhaCor, QStringLiteral("COD_COR_FORN"));
    c.nomeCor = cores.valor(linhaCor, QStringLiteral("NOME_COR"));
    c.observacao = PreparaObsLimitada(obs, kMaxObsItem);
    return GravaCorGrade(dm, c, grade, erro);
}

// A product sold by quantity, as the quantity page writes a new line.
bool GravaSimples(TDMConta& dm, const Item& it, const QString& obs, QString* erro)
{
    MemTable produtos;
    int linha = -1;
    if (!LinhaProduto(dm, it.produto, &produtos, &linha, erro))
        return false;
    if (dm.estado.empenha) {
        // The available quantity comes from EstoqueNovaLinha and not from the product row
        // directly; a failure to read it refuses the item instead of skipping the check.
        double disponivel = 0;
        if (!EstoqueNovaLinha(dm, produtos, linha, &disponivel, erro))
            return false;
        if (QuantidadeExcede(it.quant, disponivel)) {
            *erro = Indisponivel(it.quant, QString(), disponivel);
            return false;
        }
    }
    return InsereItemConta(dm, produtos, linha, it.quant, obs, QByteArray(), nullptr, erro);
}

// The header and the lines of the working order; false with the message of the check that failed.
bool MontaPedido(
    TDMConta& dm, const QString& documento, const QString& obs, const QVector<Item>& itens, QString* erro)
{
    // Order of work: customer, header, grid lines, simple lines. A failure midway returns false
    // with the earlier parts already written, and the caller discards them.
    ResultadoDocumento doc;
    if (!SaiDocumentoCliente(dm, documento, false, &doc, erro))
        return false;
    // SaiDocumentoCliente can succeed without finding a customer, so its outcome is tested apart
    // from its return value. An invalid document and an unknown customer get different messages.
    if (doc.saida != SaidaDocumento::Encontrado) {
        *erro = doc.saida == SaidaDocumento::Invalido
            ? QString::fromUtf8(kMsgDocumentoInvalido)
            : QStringLiteral("Nenhum cliente cadastrado com este CPF/CNPJ.");
        return false;
    }
    PaginaCabecalho pg;
    pg.documento = doc.documento;
    pg.nome = doc.padroes.nome;
    pg.prazo = doc.padroes.descricaoPrazo;
    pg.observacao = obs;
    pg.indiceFormaPagto = doc.padroes.indiceFormaPagto;
    // An empty price option counts as wholesale, like "A"; other values select retail. The two
    // flags are kept opposite.
    pg.atacado = doc.padroes.opcaoPreco.isEmpty() || doc.padroes.opcaoPreco == QLatin1String("A");
    pg.varejo = !pg.atacado;
    const ResultadoCabecalho cab = ConfirmaCabecalho(dm, pg);
    if (!cab.gravado) {
        *erro = cab.mensagem;
        return false;
    }

    // Grid lines go by product and colour (the grid replaces a colour's lines as a whole), in the
    // order they were first named.
    QVector<QPair<QString, int>> cores;
    // Collects the distinct product and colour pairs. Items P1:3:M:2, P1:3:G:1 and P2:5:M:1 give
    // (P1,3) and (P2,5), and the loop below then gathers both sizes of P1 into one call. Calling
    // GravaCor once per item would make the second size replace the first.
    for (const Item& it : itens)
        if (it.grade && !cores.contains(qMakePair(it.produto, it.cor)))
            cores.append(qMakePair(it.produto, it.cor));
    for (const auto& [produto, cor] : cores) {
        QVector<Item> daCor;
        for (const Item& it : itens)
            if (it.grade && it.produto == produto && it.cor == cor)
                daCor.append(it);
        QString mensagem;
        // 1 means the product is sold by the grid. For other answers the function's own message
        // comes first, and the text about the grid is used when it gave none.
        if (GetTipoGradeProdutos(dm, produto, &mensagem) != 1) {
            *erro = mensagem.isEmpty()
                ? QStringLiteral("o produto %1 não é vendido pela grade de cor e tamanho").arg(produto)
                : mensagem;
            return false;
        }
        if (!GravaCor(dm, produto, cor, daCor, obs, erro))
            return false;
    }
    // Products without grid are written after all grid colours, whatever their place on the
    // command line. The type expected here is 0, so a grid product given as PRODUTO:QUANT is
    // refused.
    for (const Item& it : itens) {
        if (it.grade)
            continue;
        QString mensagem;
        if (GetTipoGradeProdutos(dm, it.produto, &mensagem) != 0) {
            *erro = mensagem.isEmpty()
                ? QStringLiteral("o produto %1 é vendido pela grade: dê cor e tamanho").arg(it.produto)
                : mensagem;
            return false;
        }
        if (!GravaSimples(dm, it, obs, erro))
            return false;
    }
    return true;
}

} // namespace

int ComandoPedido(const QString& settings, const QStringList& args, QTextStream& out, QTextStream& err)
{
    const Opcoes o = LeOpcoes(args, { "--cliente", "--obs", "--dispositivo" }, {});
    const QString dispositivo = o.valores.value(QStringLiteral("--dispositivo")).trimmed();
    // At least the database and one item are needed. A blank --dispositivo is refused because an
    // empty identifier already stands for "not given"; the limit is 100 characters after trimming.
    if (!o.erro.isEmpty() || o.posicionais.size() < 2 || !o.valores.contains(QStringLiteral("--cliente"))
        || (o.valores.contains(QStringLiteral("--dispositivo"))
            && (dispositivo.isEmpty() || dispositivo.size() > 100))) {
        if (!o.erro.isEmpty())
            err << "vendas-db: " << o.erro << "\n";
        err << kUsoPedido;
        return 64;
    }
    QVector<Item> itens;
    // The first positional is the database, so items start at the second. They are all parsed
    // before the file is opened, and a mistyped one returns 64 with nothing written.
    for (const QString& texto : o.posicionais.mid(1)) {
        Item it;
        QString erro;
        if (!LeItem(texto, &it, &erro)) {
            err << "vendas-db: " << erro << "\n";
            return 64;
        }
        itens.append(it);
    }

    const QString banco = o.posicionais.first();
    TDMConta dm;
    // The order carries the identifier of the device the file belongs to: this machine's unless
    // support staff name the device (a file mailed from a phone).
    dm.estado.IdDispositivo = dispositivo;
    QString erro;
    if (!dm.CarregaConfiguracao(&erro, settings)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    if (!QFileInfo(banco).isFile()) {
        err << "vendas-db: arquivo não encontrado: " << banco << "\n";
        return 1;
    }
    // Loads the settings with CarregaConfiguracoesLocal, where the remote commands call
    // CarregaConfiguracoes, and does not ask for a gateway as Prepara does.
    if (!dm.Conecta(&erro, banco) || !CarregaConfiguracoesLocal(dm, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    // -1 marks a device where nobody has logged in.
    if (dm.estado.UsuarioLogin == -1) {
        err << "vendas-db: ninguém entrou neste dispositivo; use provisiona antes.\n";
        return 1;
    }
    // The working order belongs to whoever is taking it on the device.
    if (ExistePedidoEmEdicao(dm)) {
        // This stop must come before MontaPedido: its failure path cancels the working order, and
        // would discard the one the user was still editing.
        err << "vendas-db: há um pedido em edição neste dispositivo; finalize-o no aplicativo antes.\n";
        return 1;
    }
    if (!MontaPedido(dm, o.valores.value(QStringLiteral("--cliente")),
            o.valores.value(QStringLiteral("--obs")), itens, &erro)) {
        // The cancellation has its own message, so that the original cause in erro is still
        // printed when the cleanup fails too.
        const QString desfaz = CancelaPedido(dm);
        err << "vendas-db: " << erro << "\n";
        if (!desfaz.isEmpty())
            err << "vendas-db: o pedido em edição não pôde ser descartado: " << desfaz << "\n";
        return 1;
    }
    ResultadoPedido r;
    // SetPedido reports through its returned text: empty is success, and r.pedidoId is read just
    // in that case.
    erro = SetPedido(dm, &r, true);
    if (!erro.isEmpty()) {
        CancelaPedido(dm);
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    out << "pedido_id=" << r.pedidoId << "\n";
    return 0;
}

} // namespace vendas::dbtool
