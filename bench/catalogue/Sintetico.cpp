/*
 * Fills an existing database with synthetic data for benchmarks: a catalogue with stock and saved
 * orders, customers, and a working order. Codes, documents and cities are computed from an index,
 * so a row's key can be worked out again without reading the database; names, prices and
 * quantities come from a random generator. MontaCatalogo and MontaClientes use fixed seeds, while
 * MontaConta draws from the caller's generator. Each of the three works between BEGIN and COMMIT
 * and returns false at the first failure, which Falhou prints to stderr. The tables must exist
 * beforehand, because the code only updates, deletes and inserts rows.
 */
#include "Sintetico.h"

#include "common/uUtil.h"
#include "store/Db.h"

#include <QStringList>
#include <cstdio>
#include <iterator>
#include <vector>

using namespace vendas;

namespace bench {

namespace {

// Product names mix the spellings of one catalogue: "CALÇA" and "CALCA", "ALGODÃO" and
// "ALGODAO", "BÁSICA" and "BASICA".
const char* const kTipos[] = { "CAMISETA", "CALÇA", "CALCA", "BERMUDA", "VESTIDO", "BLUSA", "SAIA", "JAQUETA",
    "MOLETOM", "REGATA", "SHORTS", "CAMISA", "BLAZER", "MACACÃO", "CARDIGÃ", "POLO" };
// The lists are measured with std::size, so an entry can be added without touching a count, but
// that changes which names the seeded generator picks.
const char* const kTecidos[] = { "MALHA", "JEANS", "LINHO", "ALGODÃO", "ALGODAO", "VISCOSE", "TRICÔ", "SARJA",
    "CREPE", "MOLETINHO", "SUEDE", "COURO ECO", "OXFORD", "CETIM" };
const char* const kDetalhes[]
    = { "BÁSICA", "BASICA", "ESTAMPADA", "LISA", "LISTRADA", "BORDADA", "SLIM", "AMPLA", "INFANTIL",
          "PLUS SIZE", "FEMININA", "MASCULINA", "UNISSEX", "PREMIUM", "COM BOLSO", "MANGA LONGA" };

// Customers: people and shops, with and without accents.
const char* const kPrenomes[] = { "JOÃO", "JOAO", "JOSÉ", "JOSE", "MARIA", "ANA", "ANDRÉ", "ANTÔNIO",
    "ANTONIO", "CONCEIÇÃO", "LUCIA", "LÚCIA", "MÁRCIO", "PAULO", "FÁTIMA", "SEBASTIÃO" };
const char* const kSobrenomes[] = { "SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "PEREIRA", "LIMA", "CONCEIÇÃO",
    "ARAÚJO", "ARAUJO", "GONÇALVES", "GONCALVES", "FERREIRA", "RIBEIRO", "MAGALHÃES", "CAMARGO" };
// %1 receives the two surnames of a generated person, as in "SILVA LIMA MODAS".
const char* const kLojas[]
    = { "%1 CONFECÇÕES LTDA", "%1 MODAS", "BOUTIQUE %1", "LOJA %1", "%1 & CIA", "ATACADÃO %1" };
// States by share of customers, each with its cities (the first the largest).
struct Uf {
    const char* sigla;
    // A relative weight. The table adds up to 100, so each value is also a percentage, but Cidade
    // sums the weights itself and does not depend on that total.
    int peso;
    // Order matters, as Cidade gives earlier cities more customers. The list must not be empty:
    // its size goes into a modulo there.
    std::vector<const char*> cidades;
};
// Cidade reads these names as Latin-1, so they must stay plain ASCII; an accented name would come
// out garbled.
const Uf kUfs[] = {
    { "SP", 34, { "SAO PAULO", "CAMPINAS", "SANTOS", "SOROCABA", "RIBEIRAO PRETO", "BAURU", "FRANCA" } },
    { "MG", 12, { "BELO HORIZONTE", "UBERLANDIA", "JUIZ DE FORA", "MONTES CLAROS" } },
    { "RJ", 10, { "RIO DE JANEIRO", "NITEROI", "PETROPOLIS" } },
    { "PR", 9, { "CURITIBA", "LONDRINA", "MARINGA", "CASCAVEL" } },
    { "RS", 8, { "PORTO ALEGRE", "CAXIAS DO SUL", "PELOTAS" } },
    { "SC", 7, { "FLORIANOPOLIS", "JOINVILLE", "BLUMENAU", "BRUSQUE" } },
    { "GO", 7, { "GOIANIA", "ANAPOLIS", "JATAI" } },
    { "BA", 6, { "SALVADOR", "FEIRA DE SANTANA" } },
    { "PE", 6, { "RECIFE", "CARUARU", "SANTA CRUZ DO CAPIBARIBE" } },
    { "AC", 1, { "RIO BRANCO" } },
};

// For the lists with accents, which are UTF-8 and would be damaged by fromLatin1.
QString Texto(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Index 42 gives "100042". The width stays at six digits up to index 899999, so the codes sort the
// same as text and as numbers.
QString Codigo(int i)
{
    return QString::number(100000 + i);
}
// Pads the index to ten digits after the prefix: 42 gives "7890000000042", 13 digits in all. The
// last digit is part of the index, not a computed check digit.
QString CodBarra(int i)
{
    return QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'));
}
// Index 5 gives 5 * 7 + 3 = 38 and so "G00000038". Different indexes give different identifiers,
// but not consecutive ones.
QString IdGlobal(int i)
{
    return QStringLiteral("G%1").arg(i * 7 + 3, 8, 10, QLatin1Char('0'));
}

// Returns false in every case, so a caller can report and leave in one statement.
bool Falhou(const QString& onde, const QString& erro)
{
    std::fprintf(stderr, "falha em %s: %s\n", qPrintable(onde), qPrintable(erro));
    return false;
}

// onde names the table in the error message, and is read as Latin-1.
bool Exec(Query& q, const char* onde)
{
    if (q.exec())
        return true;
    return Falhou(QString::fromLatin1(onde), q.error());
}

bool MontaCatalogo(Db& db)
{
    // The fixed seed makes runs comparable. Draws are consumed in sequence, so adding, removing or
    // moving one changes the data generated after it.
    QRandomGenerator rnd(20240501);
    QString e;
    // One transaction for the whole load spares SQLite a commit for each inserted row.
    if (!db.exec(QStringLiteral("BEGIN"), &e))
        return Falhou(QStringLiteral("BEGIN"), e);
    // An UPDATE without a row to change is no error: the settings row must already be there for
    // these values to take effect.
    if (!db.exec(QStringLiteral(
                     "UPDATE configuracoes SET tam_antigos = 'UN', cor_antigos = 999, base_dados = 'N'"),
            &e))
        return Falhou(QStringLiteral("configuracoes"), e);

    Query cor(db,
        QStringLiteral(
            "INSERT INTO cores (NUMERO, NOME, COD_COR, TOM, COR_HTML) VALUES (:n, :nome, :cod, 0, :html)"));
    // Colours 1 to 40 form the range that grid products draw from. Their HTML value is the number
    // times 40503 in six hexadecimal digits: colour 1 gives "#009e37".
    for (int c = 1; c <= 40; ++c) {
        cor.bind(QStringLiteral("n"), c)
            .bind(QStringLiteral("nome"), QStringLiteral("COR %1").arg(c))
            .bind(QStringLiteral("cod"), QStringLiteral("C%1").arg(c, 3, 10, QLatin1Char('0')))
            .bind(QStringLiteral("html"),
                QStringLiteral("#%1").arg(c * 40503 % 0xFFFFFF, 6, 16, QLatin1Char('0')));
        if (!Exec(cor, "cores"))
            return false;
    }
    // The extra colour carried by products without grid, inserted with the same prepared query
    // after binding all its values again.
    cor.bind(QStringLiteral("n"), kCorSem)
        .bind(QStringLiteral("nome"), QStringLiteral("SEM COR"))
        .bind(QStringLiteral("cod"), QStringLiteral("999"))
        .bind(QStringLiteral("html"), QStringLiteral("#FFFFFF"));
    if (!Exec(cor, "cores"))
        return false;

    // This statement and the five after it are prepared once, outside the loop, and bound again
    // for each row.
    Query prod(db,
        QStringLiteral("INSERT INTO produtos (codigo, cod_barra, nome, unidade, estoque_atual, preco_venda,"
                       " preco_venda_lj, inativo, tipo_preco, id_global, md5_foto)"
                       " VALUES (:c, :b, :n, 'PC', :e, :pv, :pl, 'N', :tp, :g, :md5)"));
    Query cp(db,
        QStringLiteral("INSERT INTO cores_prod (cod_prod, cod_cor, codigo_cor, cor_html, nome) VALUES (:p, "
                       ":c, '', '', '')"));
    Query tp(db,
        QStringLiteral(
            "INSERT INTO tamanho_prod (cod_prod, autoinc, tamanho, preco_venda, preco_venda_lj, detalhe)"
            " VALUES (:p, :a, :t, :pv, :pl, :d)"));
    Query ed(db,
        QStringLiteral(
            "INSERT INTO estoque_detalhado (cod_prod, cor, tamanho, quant) VALUES (:p, :c, :t, :q)"));
    Query ep(db,
        QStringLiteral(
            "INSERT INTO estoque_producao (cod_prod, cor, tamanho, quant) VALUES (:p, :c, :t, :q)"));
    Query pp(db,
        QStringLiteral("INSERT INTO pedido_pend (cod_prod, cor, tamanho, quant) VALUES (:p, :c, :t, :q)"));

    constexpr int nTipos = int(std::size(kTipos)), nTecidos = int(std::size(kTecidos)),
                  nDetalhes = int(std::size(kDetalhes));
    for (int i = 0; i < kProdutos; ++i) {
        const QString codigo = Codigo(i);
        // Grid products take the lowest indexes, which lets the order code pick one with
        // rnd.bounded(kProdutosGrade) without looking at the table.
        const bool grade = i < kProdutosGrade;
        const QString nome
            = QStringLiteral("%1 %2 %3 REF%4")
                  .arg(Texto(kTipos[rnd.bounded(nTipos)]), Texto(kTecidos[rnd.bounded(nTecidos)]),
                      Texto(kDetalhes[rnd.bounded(nDetalhes)]))
                  .arg(rnd.bounded(10000), 4, 10, QLatin1Char('0'));
        // Draws cents from 0 to 29999, so prices run from 20.00 to 319.99.
        const double preco = 20 + rnd.bounded(30000) / 100.0;
        // Every fifth grid product gets tipo_preco "2", the type whose price is read from the size
        // row; the others get "1". md5_foto is the index in hexadecimal padded to 32 digits:
        // distinct for each product, but not the digest of a photo.
        prod.bind(QStringLiteral("c"), codigo)
            .bind(QStringLiteral("b"), CodBarra(i))
            .bind(QStringLiteral("n"), nome)
            .bind(QStringLiteral("e"), double(rnd.bounded(500)))
            .bind(QStringLiteral("pv"), preco)
            .bind(QStringLiteral("pl"), uUtil::RoundTo(preco * 1.3, 2))
            .bind(QStringLiteral("tp"), grade && i % 5 == 0 ? QStringLiteral("2") : QStringLiteral("1"))
            .bind(QStringLiteral("g"), IdGlobal(i))
            .bind(QStringLiteral("md5"), QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')));
        if (!Exec(prod, "produtos"))
            return false;

        // One product in ten also gets rows in estoque_producao and pedido_pend, with the same
        // colours and sizes as its stock.
        const bool comProducao = i % 10 == 0;
        // Writes the stock of one colour and size of the current product. It captures by
        // reference, so it uses this iteration's codigo and comProducao and advances the shared
        // generator.
        auto linhaEstoque = [&](int c, const QString& t) {
            ed.bind(QStringLiteral("p"), codigo)
                .bind(QStringLiteral("c"), c)
                .bind(QStringLiteral("t"), t)
                .bind(QStringLiteral("q"), double(rnd.bounded(60)));
            if (!Exec(ed, "estoque_detalhado"))
                return false;
            if (comProducao) {
                ep.bind(QStringLiteral("p"), codigo)
                    .bind(QStringLiteral("c"), c)
                    .bind(QStringLiteral("t"), t)
                    .bind(QStringLiteral("q"), double(rnd.bounded(20)));
                pp.bind(QStringLiteral("p"), codigo)
                    .bind(QStringLiteral("c"), c)
                    .bind(QStringLiteral("t"), t)
                    .bind(QStringLiteral("q"), double(rnd.bounded(10)));
                if (!Exec(ep, "estoque_producao") || !Exec(pp, "pedido_pend"))
                    return false;
            }
            return true;
        };
        if (grade) {
            // The first colour cycles from 1 to 34: index 0 gives 1, index 33 gives 34 and index
            // 34 gives 1 again. The kCores consecutive numbers from there must end by 40, the last
            // colour inserted above, which holds while kCores is at most 7.
            const int primeiraCor = 1 + (i % 34);
            for (int c = 0; c < kCores; ++c) {
                cp.bind(QStringLiteral("p"), codigo).bind(QStringLiteral("c"), primeiraCor + c);
                if (!Exec(cp, "cores_prod"))
                    return false;
            }
            // autoinc is the size's position plus one, a rule the order lines repeat. The price
            // rises by 1 per size, so a product at 50 has sizes at 50, 51, 52. Position 7 gets a
            // NULL retail price and position 2 a detail text, so the data has both cases.
            for (int t = 0; t < kNumTamanhos; ++t) {
                tp.bind(QStringLiteral("p"), codigo)
                    .bind(QStringLiteral("a"), t + 1)
                    .bind(QStringLiteral("t"), QString::fromLatin1(kTamanhos[t]))
                    .bind(QStringLiteral("pv"), preco + t)
                    .bind(QStringLiteral("pl"), t == 7 ? QVariant() : QVariant(preco * 1.3 + t))
                    .bind(QStringLiteral("d"), t == 2 ? QStringLiteral("MEDIO") : QString());
                if (!Exec(tp, "tamanho_prod"))
                    return false;
            }
            // A full grid: kCores times kNumTamanhos stock rows for each grid product.
            for (int c = 0; c < kCores; ++c)
                for (int t = 0; t < kNumTamanhos; ++t)
                    if (!linhaEstoque(primeiraCor + c, QString::fromLatin1(kTamanhos[t])))
                        return false;
        } else {
            // A product without grid still gets one colour, one size and one stock row, using the
            // reserved values kCorSem and kTamSem.
            cp.bind(QStringLiteral("p"), codigo).bind(QStringLiteral("c"), kCorSem);
            tp.bind(QStringLiteral("p"), codigo)
                .bind(QStringLiteral("a"), 1)
                .bind(QStringLiteral("t"), QString::fromLatin1(kTamSem))
                .bind(QStringLiteral("pv"), preco)
                .bind(QStringLiteral("pl"), preco * 1.3)
                .bind(QStringLiteral("d"), QString());
            if (!Exec(cp, "cores_prod") || !Exec(tp, "tamanho_prod")
                || !linhaEstoque(kCorSem, QString::fromLatin1(kTamSem)))
                return false;
        }
    }

    // Saved orders: 10% not sent, 5% with the customer sent, the rest sent (a quarter of those
    // with lines still to send).
    Query ped(db,
        QStringLiteral("INSERT INTO pedidos (pedido_id, numero, data, valor, cod_cli, status, tipo)"
                       " VALUES (:id, :num, '2024-05-01', 100, 1, :st, 'P')"));
    // Lines are drawn at random and can repeat a product and size within an order. OR IGNORE skips
    // a row that breaks a unique key instead of failing, so an order may end with fewer than
    // kLinhasPedido lines.
    Query pi(db,
        QStringLiteral("INSERT OR IGNORE INTO pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco,"
                       " autoinc_tam, enviar) VALUES (:id, :p, :t, 1, 10, :a, :env)"));
    Query pc(db,
        QStringLiteral("INSERT OR IGNORE INTO pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant,"
                       " autoinc_tam, enviar) VALUES (:id, :p, :c, :t, :q, :a, :env)"));
    for (int o = 1; o <= kPedidos; ++o) {
        // r runs from 0 to 99: 0 to 9 give "I", 10 to 14 give "U" and the remaining 85 values give
        // "S".
        const int r = rnd.bounded(100);
        const QString st = r < 10 ? QStringLiteral("I") : r < 15 ? QStringLiteral("U") : QStringLiteral("S");
        // Reuses r instead of drawing again. From 15 to 99 there are 21 multiples of 4 (16 to 96),
        // about a quarter of the sent orders.
        const bool linhasAEnviar = st == QLatin1String("S") && r % 4 == 0;
        // Only a sent order has a number, 50000 plus its id; for the others it is NULL.
        ped.bind(QStringLiteral("id"), o)
            .bind(QStringLiteral("num"), st == QLatin1String("S") ? QVariant(50000 + o) : QVariant())
            .bind(QStringLiteral("st"), st);
        if (!Exec(ped, "pedidos"))
            return false;
        for (int l = 0; l < kLinhasPedido; ++l) {
            const int i = rnd.bounded(kProdutosGrade);
            const int t = rnd.bounded(kNumTamanhos);
            // enviar holds the order's number while its lines are still to be sent and NULL
            // otherwise. Both line tables get the same value.
            const QVariant env = linhasAEnviar ? QVariant(50000 + o) : QVariant();
            pi.bind(QStringLiteral("id"), o)
                .bind(QStringLiteral("p"), Codigo(i))
                .bind(QStringLiteral("t"), QString::fromLatin1(kTamanhos[t]))
                .bind(QStringLiteral("a"), t + 1)
                .bind(QStringLiteral("env"), env);
            // The colour repeats the primeiraCor formula plus an offset below kCores, so it is one
            // the product really has. Change both places together, and MontaConta as well.
            pc.bind(QStringLiteral("id"), o)
                .bind(QStringLiteral("p"), Codigo(i))
                .bind(QStringLiteral("c"), 1 + (i % 34) + rnd.bounded(kCores))
                .bind(QStringLiteral("t"), QString::fromLatin1(kTamanhos[t]))
                .bind(QStringLiteral("q"), double(1 + rnd.bounded(6)))
                .bind(QStringLiteral("a"), t + 1)
                .bind(QStringLiteral("env"), env);
            if (!Exec(pi, "pedidos_itens") || !Exec(pc, "pedidos_cores"))
                return false;
        }
    }
    if (!db.exec(QStringLiteral("COMMIT"), &e))
        return Falhou(QStringLiteral("COMMIT"), e);
    return true;
}

// Formats nine digits and a two-digit suffix: customer 1 gives 100000037 and so "100.000.037-01".
// The step of 37 keeps the numbers distinct; the suffix is i % 97 and is not calculated from the
// nine digits.
QString Documento(int i)
{
    const QString d = QStringLiteral("%1").arg(100000000 + i * 37, 9, 10, QLatin1Char('0'));
    return QStringLiteral("%1.%2.%3-%4")
        .arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3))
        .arg(i % 97, 2, 10, QLatin1Char('0'));
}

// Returns "UF|CITY", which the caller splits at the bar. Customer 60: 60 * 7919 % 100 = 40, past
// SP's 34, so MG with r = 6; then c = 60 / 7 % 10 = 8, and taking off 4 and 3 leaves 1 at k = 2,
// JUIZ DE FORA.
QString Cidade(int i)
{
    // Deterministic by customer: states by their share of the customers.
    int total = 0;
    for (const Uf& u : kUfs)
        total += u.peso;
    // 7919 has no common factor with 100, so any 100 consecutive customers hit each remainder once
    // and match the state shares exactly. The product fits an int up to i = 271181.
    int r = (i * 7919) % total;
    for (const Uf& u : kUfs) {
        if (r < u.peso) {
            // City k of n has weight n - k: the first city is the largest.
            const int n = int(u.cidades.size());
            // The weights n, n - 1, down to 1 add up to n * (n + 1) / 2. With SP's 7 cities that
            // is 28, and the first city takes 7 of them.
            int c = (i / 7) % (n * (n + 1) / 2);
            int k = 0;
            // Takes off each city's weight in turn. As c starts below the sum of the weights, k
            // stops at a valid index.
            while (c >= n - k) {
                c -= n - k;
                ++k;
            }
            return QString::fromLatin1(u.sigla) + QLatin1Char('|')
                + QString::fromLatin1(u.cidades[size_t(k)]);
        }
        r -= u.peso;
    }
    // r is below total, so the loop returns before this point; the line gives the function a
    // result on every path.
    return QStringLiteral("SP|SAO PAULO");
}

bool MontaClientes(Db& db)
{
    // A seed of its own keeps the customers the same when the catalogue's draws change.
    QRandomGenerator rnd(20240502);
    QString e;
    if (!db.exec(QStringLiteral("BEGIN"), &e))
        return Falhou(QStringLiteral("BEGIN"), e);
    Query q(db,
        QStringLiteral(
            "INSERT INTO clientes (cliente_id, codigo, nome, fantasia, cnpj_cpf, cidade, uf,"
            " func_cadastro, mala_direta, guia, cod_transp, cod_prazo, forma, opcao_preco)"
            " VALUES (:id, :cod, :nome, :fantasia, :doc, :cidade, :uf, 1, 'N', :guia, NULL, 1, 1, 'A')"));
    constexpr int nPre = int(std::size(kPrenomes)), nSob = int(std::size(kSobrenomes)),
                  nLojas = int(std::size(kLojas));
    // Ids start at 1, so customer 1, which the saved orders and the working order refer to, exists
    // once this has run.
    for (int i = 1; i <= kClientes; ++i) {
        const QString pessoa
            = QStringLiteral("%1 %2 %3")
                  .arg(Texto(kPrenomes[rnd.bounded(nPre)]), Texto(kSobrenomes[rnd.bounded(nSob)]),
                      Texto(kSobrenomes[rnd.bounded(nSob)]));
        // Every third customer is a shop and also gets a fantasia; for people that column is NULL.
        const bool loja = i % 3 == 0;
        // Sections 1 to 2 are the two surnames: "ANA SILVA LIMA" gives "SILVA LIMA". This relies
        // on the first names and surnames in the lists being single words.
        const QString nome
            = loja ? Texto(kLojas[rnd.bounded(nLojas)]).arg(pessoa.section(u' ', 1, 2)) : pessoa;
        const QStringList lugar = Cidade(i).split(u'|');
        // Names are cut to 50 characters. guia spreads the customers at random over the
        // representatives 1 to kRepresentantes.
        q.bind(QStringLiteral("id"), i)
            .bind(QStringLiteral("cod"), 10000 + i)
            .bind(QStringLiteral("nome"), nome.left(50))
            .bind(QStringLiteral("fantasia"), loja ? nome.left(50) : QVariant())
            .bind(QStringLiteral("doc"), Documento(i))
            .bind(QStringLiteral("cidade"), lugar.value(1))
            .bind(QStringLiteral("uf"), lugar.value(0))
            .bind(QStringLiteral("guia"), 1 + rnd.bounded(kRepresentantes));
        if (!Exec(q, "clientes"))
            return false;
    }
    if (!db.exec(QStringLiteral("COMMIT"), &e))
        return Falhou(QStringLiteral("COMMIT"), e);
    return true;
}

// A working order of n lines over grid products.
bool MontaConta(Db& db, int linhas, QRandomGenerator& rnd)
{
    // Can be called repeatedly on the same database with different sizes, since each call replaces
    // the previous working order. With linhas at 0 only the header remains.
    QString e;
    // The deletes and the new header share the transaction with the lines, so the old order and
    // the complete new one change over at the COMMIT.
    if (!db.exec(QStringLiteral("BEGIN; DELETE FROM conta_itens; DELETE FROM conta;"
                                " INSERT INTO conta (data, data_entr, cod_cli, opcao_preco, tipo, imei)"
                                " VALUES ('2024-05-02', '2024-05-10', 1, 'A', 'P', 'BENCH');"),
            &e))
        return Falhou(QStringLiteral("conta"), e);
    Query ci(db,
        QStringLiteral("INSERT INTO conta_itens (cod_prod, nome, quant, preco, total, origem, codigo_cor,"
                       " tamanho, autoinc) VALUES (:p, :n, :q, :pr, :t, 0, :c, :tam, :a)"));
    for (int l = 0; l < linhas; ++l) {
        // Draws product, size, a quantity from 1 to 5 and a price from 30.0 to 129.9. The total is
        // their product: 3 at 45.5 gives 136.5.
        const int i = rnd.bounded(kProdutosGrade);
        const int t = rnd.bounded(kNumTamanhos);
        const double q = 1 + rnd.bounded(5);
        const double pr = 30 + rnd.bounded(1000) / 10.0;
        // Colour and autoinc follow the rules of MontaCatalogo, so each line points to a colour
        // and size the product has there.
        ci.bind(QStringLiteral("p"), Codigo(i))
            .bind(QStringLiteral("n"), Codigo(i) + QStringLiteral("-PRODUTO"))
            .bind(QStringLiteral("q"), q)
            .bind(QStringLiteral("pr"), pr)
            .bind(QStringLiteral("t"), q * pr)
            .bind(QStringLiteral("c"), 1 + (i % 34) + rnd.bounded(kCores))
            .bind(QStringLiteral("tam"), QString::fromLatin1(kTamanhos[t]))
            .bind(QStringLiteral("a"), t + 1);
        if (!Exec(ci, "conta_itens"))
            return false;
    }
    if (!db.exec(QStringLiteral("COMMIT"), &e))
        return Falhou(QStringLiteral("COMMIT"), e);
    return true;
}

} // namespace bench
