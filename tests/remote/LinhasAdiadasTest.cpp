// Large downloads keep their rows in the reply's JSON form and decode them a batch at a time: the
// rows must be exactly those of the whole read, in every form of the body the middleware may send,
// a body the quick walk cannot follow must give what the whole read gives, and a bad row must stop
// the walk where it lies.

#include "remote/ProtocoloMiddleware.h"
#include "remote/TabelaResultado.h"

#include <QDate>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

// `n` rows over every kind of cell, texts that look like JSON structure included.
TabelaResultado Catalogo(int n)
{
    TabelaResultado t;
    // The bodies below and the expected error texts rely on this column order: CODIGO comes first,
    // so a row's JSON starts with its number.
    t.colunas = { { QStringLiteral("CODIGO"), TipoColuna::Inteiro },
        { QStringLiteral("NOME"), TipoColuna::Texto }, { QStringLiteral("PRECO"), TipoColuna::Decimal, 2 },
        { QStringLiteral("DATA_ALT_REG"), TipoColuna::Data }, { QStringLiteral("FOTO"), TipoColuna::Texto } };
    // Quotes, brackets, braces and backslashes inside a text must not count as structure. The
    // accents and the emoji take several bytes in UTF-8, and the last entry is a null text.
    const QString nomes[] = { QStringLiteral("CAMISA \"POLO\" ],[ 1"), QStringLiteral("CALÇA\\JEANS {x}"),
        QStringLiteral("ALGODÃO 😀\n\t"), QString() };
    // CODIGO is the row's position counted from one. For i = 2500 the row has CODIGO 2501, the
    // first name, PRECO "2500.00", the date 2024-04-10 and FOTO "f", since 2500 % 3 is 1.
    for (int i = 0; i < n; ++i)
        t.linhas.append({ qint64(i + 1), nomes[i % 4],
            QStringLiteral("%1.%2").arg(i).arg(i % 100, 2, 10, QChar(u'0')),
            QDate(2024, 1, 1).addDays(i % 300), i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("f")) });
    return t;
}

// Everything one read gives back, kept together so the two ways of reading can be compared field
// by field.
struct Leitura {
    bool ok = false;
    QString msg;
    bool temTabela = false;
    QString erro;
    TabelaResultado t;
};

// The choice between deferred and whole reading travels inside the table itself, so adiaLinhas has
// to be set before the call.
Leitura Le(const QByteArray& corpo, bool adia)
{
    Leitura l;
    l.t.adiaLinhas = adia;
    l.ok = protocolo::LeRespostaTabela(corpo, &l.msg, &l.t, &l.temTabela, &l.erro);
    return l;
}

// Collects the rows through the same walk for both forms of table. The callback never asks to
// stop, so a bad row ends the walk early, and the rows delivered before it stay in the result.
QVector<QVector<QVariant>> Linhas(const TabelaResultado& t, QString* erro = nullptr)
{
    QVector<QVector<QVariant>> r;
    ParaCadaLinha(
        t,
        [&r](const QVector<QVariant>& l) {
            r.append(l);
            return true;
        },
        erro);
    return r;
}

TEST(LinhasAdiadas, MesmasLinhasQueALeituraInteiraEmCadaFormaDoCorpo)
{
    const TabelaResultado grande = Catalogo(4500); // three batches, the last one short
    const QByteArray canonico = protocolo::RespostaTabela(QString(), &grande);
    // The same 4500 rows as canonico; only the message differs, which shows that msg survives the
    // deferred read.
    const QByteArray pequeno = protocolo::RespostaTabela(QStringLiteral("aviso"), &grande);
    const TabelaResultado dois = Catalogo(2);
    // Parsing and writing again puts line breaks and spaces between the tokens, which the compact
    // body lacks.
    const QByteArray indentado = QJsonDocument::fromJson(protocolo::RespostaTabela(QString(), &dois))
                                     .toJson(QJsonDocument::Indented);
    // The rows come before the columns that give their types, and unknown keys sit at both levels.
    // The "]" inside a string would end the skipped array too soon if brackets were counted
    // blindly.
    const QByteArray invertido = R"( { "outra" : [1, {"a":"]"}] , "result" : [ "" ,
        { "linhas" : [ [ 1 , "A" , "1.50" , "2024-03-05" , null ] , [2,"B","0.00","2024-03-06","f"] ] ,
          "extra" : { "x" : [ ] } , "colunas" : [ {"nome":"CODIGO","tipo":"inteiro"}, {"nome":"NOME","tipo":"texto"},
          {"nome":"PRECO","tipo":"decimal","escala":2}, {"nome":"DATA_ALT_REG","tipo":"data"},
          {"nome":"FOTO","tipo":"texto"} ] } ] } )";
    TabelaResultado vazia = Catalogo(0);
    const QByteArray semLinhas = protocolo::RespostaTabela(QString(), &vazia);
    // The boundary case: the last batch is full and no row follows it.
    const TabelaResultado exata = Catalogo(kLinhasPorLote);
    const QByteArray loteExato = protocolo::RespostaTabela(QString(), &exata);

    const struct {
        const char* nome;
        QByteArray corpo;
        // Stated by hand, so that two reads agreeing on a wrong count would still fail.
        qsizetype linhas;
    } casos[] = {
        { "corpo do middleware, 4500 linhas", canonico, 4500 },
        { "com mensagem", pequeno, 4500 },
        { "indentado", indentado, 2 },
        { "chaves em outra ordem, chaves a mais, espaços", invertido, 2 },
        { "tabela sem linhas", semLinhas, 0 },
        { "um lote exato", loteExato, kLinhasPorLote },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const Leitura inteira = Le(c.corpo, false);
        const Leitura adiada = Le(c.corpo, true);
        ASSERT_TRUE(inteira.ok) << inteira.erro.toStdString();
        ASSERT_TRUE(adiada.ok) << adiada.erro.toStdString();
        EXPECT_EQ(adiada.msg, inteira.msg);
        EXPECT_TRUE(adiada.temTabela);
        // An assertion rather than an expectation, because the pointer is dereferenced after the
        // loop and the later checks make no sense without it.
        ASSERT_TRUE(adiada.t.linhasJson) << "the rows stay in the body";
        EXPECT_TRUE(adiada.t.linhas.isEmpty());
        // The count must be known already, although no row has been decoded yet.
        EXPECT_EQ(adiada.t.total(), c.linhas);
        ASSERT_EQ(adiada.t.colunas.size(), inteira.t.colunas.size());
        for (int i = 0; i < inteira.t.colunas.size(); ++i) {
            EXPECT_EQ(adiada.t.colunas[i].nome, inteira.t.colunas[i].nome);
            EXPECT_EQ(adiada.t.colunas[i].tipo, inteira.t.colunas[i].tipo);
            EXPECT_EQ(adiada.t.colunas[i].escala, inteira.t.colunas[i].escala);
        }
        QString erro;
        EXPECT_EQ(Linhas(adiada.t, &erro), inteira.t.linhas) << erro.toStdString();
        EXPECT_EQ(inteira.t.linhas.size(), c.linhas);
    }
    // The body is held, not copied.
    const Leitura adiada = Le(canonico, true);
    // Equal addresses prove that the buffer is shared. constData() matters here, since data() on a
    // non-const QByteArray may detach and give another address.
    EXPECT_EQ(adiada.t.linhasJson->corpo.constData(), canonico.constData());
}

TEST(LinhasAdiadas, CorpoQueAPassadaNaoSegueDaOQueALeituraInteiraDa)
{
    const TabelaResultado t = Catalogo(3);
    const QByteArray bom = protocolo::RespostaTabela(QString(), &t);
    // No expected outcome is listed: the whole read is the reference, whether it accepts the body
    // or refuses it.
    const struct {
        const char* nome;
        QByteArray corpo;
    } casos[] = {
        { "cortado no meio", bom.left(bom.size() / 2) },
        { "sem tabela, com mensagem",
            protocolo::RespostaTabela(QStringLiteral("Tabela inexistente"), nullptr) },
        { "tipo de coluna desconhecido",
            R"({"result":["",{"colunas":[{"nome":"X","tipo":"moeda"}],"linhas":[[1]]}]})" },
        { "sem colunas", R"({"result":["",{"linhas":[[1]]}]})" },
        { "mensagem que não é texto", R"({"result":[3,{"colunas":[],"linhas":[]}]})" },
        { "lixo depois do envelope", bom + "x" },
        { "linhas que não são listas",
            R"({"result":["",{"colunas":[{"nome":"X","tipo":"inteiro"}],"linhas":[1]}]})" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const Leitura inteira = Le(c.corpo, false);
        const Leitura adiada = Le(c.corpo, true);
        EXPECT_EQ(adiada.ok, inteira.ok);
        EXPECT_EQ(adiada.msg, inteira.msg);
        EXPECT_EQ(adiada.temTabela, inteira.temTabela);
        EXPECT_EQ(adiada.erro, inteira.erro);
        // The totals are compared instead of linhas, because a deferred table may still hold its
        // rows as JSON.
        EXPECT_EQ(adiada.t.total(), inteira.t.total());
    }
}

TEST(LinhasAdiadas, LinhaRuimParaAPassagemOndeEsta)
{
    const TabelaResultado t = Catalogo(4500);
    QByteArray corpo = protocolo::RespostaTabela(QString(), &t);
    // Each case swaps the start of one row: the first adds a sixth cell to a row of five, the
    // second puts a text in the integer column. Row 2501 falls in the second of the three batches,
    // so the error must count rows from the start of the table and not of the batch.
    const struct {
        const char* nome;
        QByteArray de;
        QByteArray para;
        const char* erro;
    } casos[] = {
        { "largura errada", "[2501,", "[2501,1,",
            "Tabela de resultado inválida: linha 2501 com largura errada." },
        { "valor fora do tipo", "[2501,", "[\"x\",",
            "Tabela de resultado inválida: valor da linha 2501, coluna CODIGO fora do tipo inteiro." },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QByteArray ruim = corpo;
        // The replacement changes every match, so the pattern must occur once for exactly one row
        // to be spoiled.
        ASSERT_EQ(ruim.count(c.de), 1);
        ruim.replace(c.de, c.para);
        const Leitura adiada = Le(ruim, true);
        // Accepted at this point because cells are checked only when the walk decodes them; the
        // bad row still counts in the total.
        ASSERT_TRUE(adiada.ok);
        EXPECT_EQ(adiada.t.total(), 4500);
        QString erro;
        const auto linhas = Linhas(adiada.t, &erro);
        // Rows 1 to 2500 are delivered, including those that share a batch with the bad one.
        EXPECT_EQ(linhas.size(), 2500);
        EXPECT_EQ(erro, QString::fromUtf8(c.erro));
        // The whole read refuses the same body with the same text.
        const Leitura inteira = Le(ruim, false);
        EXPECT_FALSE(inteira.ok);
        EXPECT_EQ(inteira.erro, QString::fromUtf8(c.erro));
    }
}

} // namespace
} // namespace vendas::teste
