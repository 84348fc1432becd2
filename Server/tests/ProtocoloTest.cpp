// The wire protocol shared by the app and the middleware: credential cipher (known answers,
// "!>>!" and "!>>=" forms, damage and wrong pass phrase), request token (days accepted),
// SQL-text substitutions, path segments and the result-table JSON form.

#include "common/Clock.h"
#include "remote/CifraCredencial.h"
#include "remote/ProtocoloMiddleware.h"
#include "remote/TabelaResultado.h"
#include "remote/TokenRequisicao.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace vendas;

namespace {

// The known answers in VetoresConhecidos hold only for this exact pass phrase together with kIv;
// changing either makes each stored cipher text wrong.
const QString kFrase = QStringLiteral("FraseDemo;Talvora,20");
// Sixteen bytes, one AES block, fixed so that criptografaComIv gives the same text on each run.
const QByteArray kIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

std::string S(const QString& t)
{
    return t.toStdString();
}

// Known answers, also listed in docs/protocol.md. Checked once against the openssl command line
// (kdf PBKDF2, enc -aes-256-cbc, dgst -hmac) when they were written.
struct Vetor {
    const char* nome;
    QString claro;
    const char* cifrado;
};

TEST(CifraCredencial, VetoresConhecidos)
{
    const Vetor vetores[] = {
        { "endereco", QStringLiteral("127.0.0.1"),
            "AQABAgMEBQYHCAkKCwwNDg!>>!jtjsJTLLQxnJcImvcaj7tVpWlqLDwgJVyhpWjjgXXJmTlA0UxPnvUnJaSv5v32x4=" },
        { "caminho com acento e barra invertida", QStringLiteral("C:\\Dados\\BANCO Ç.FDB"),
            "AQABAgMEBQYHCAkKCwwNDg886ZmWGdAXDKfXqEYCiHa!>>!cKcHN1HfH8WGYmKbgaWWk!>>!"
            "sKcjaBu9vdpaiiokzR8LjI174+or0XIDG4bNkV6yq2" },
        { "texto vazio", QString(),
            "AQABAgMEBQYHCAkKCwwNDg8RFqvwVm5qOZLX1667BSfGgg0nYfkQN1z2VhOeHuZ0okct4O+Fp5ora1El1igCpQI=" },
    };
    for (const Vetor& v : vetores) {
        SCOPED_TRACE(v.nome);
        // The IV is passed in here, which is what makes the output comparable at all; criptografa
        // picks its own and can only be tested by a round trip. S gives a std::string, so the
        // comparison is by content and not by pointer.
        EXPECT_EQ(S(criptografaComIv(v.claro, kFrase, kIv)), v.cifrado);
        QString claro;
        QString erro;
        ASSERT_TRUE(descriptografa(QString::fromLatin1(v.cifrado), kFrase, &claro, &erro)) << S(erro);
        EXPECT_EQ(claro, v.claro);
    }
}

TEST(CifraCredencial, IdaEVoltaComIvAleatorio)
{
    const QString texto = QStringLiteral("senha;com,vírgula/e=barra ÇÃÉ");
    const QString a = criptografa(texto, kFrase);
    const QString b = criptografa(texto, kFrase);
    // Same text and same phrase, yet two different values: equal inputs must not be recognisable
    // from their cipher texts.
    EXPECT_NE(a, b) << "cada valor leva o seu IV";
    EXPECT_FALSE(a.contains(QLatin1Char('/')));
    QString claro;
    ASSERT_TRUE(descriptografa(a, kFrase, &claro));
    EXPECT_EQ(claro, texto);
}

TEST(CifraCredencial, FormaAntigaDaBarra)
{
    // Find a value whose base64 holds "/", then write it with "!>>=" as older senders did.
    QString cifrado;
    // The IV is random, so no fixed text is sure to produce the mark. The loop stops at the first
    // value that holds one, and the ASSERT after it keeps the test from passing without having
    // exercised the substitution.
    for (int i = 0; i < 200 && !cifrado.contains(QLatin1String("!>>!")); ++i)
        cifrado = criptografa(QStringLiteral("valor %1").arg(i), kFrase);
    ASSERT_TRUE(cifrado.contains(QLatin1String("!>>!")));
    QString antigo = cifrado;
    antigo.replace(QLatin1String("!>>!"), QLatin1String("!>>="));
    QString a, b;
    ASSERT_TRUE(descriptografa(cifrado, kFrase, &a));
    ASSERT_TRUE(descriptografa(antigo, kFrase, &b));
    // The two forms are compared with each other because the loop does not keep which "valor N" it
    // stopped at.
    EXPECT_EQ(a, b);
}

TEST(CifraCredencial, RecusaValorDanificadoOuDeOutraFrase)
{
    const QString bom = criptografa(QStringLiteral("SYSDBA"), kFrase);
    // One bit of the cipher text flipped, the value still well-formed base64.
    QByteArray bytes = QByteArray::fromBase64(QString(bom).replace(QLatin1String("!>>!"), "/").toLatin1());
    // The flipped byte is encoded again as proper base64, with its slashes turned back into the
    // mark. The value therefore passes the format check and has to be caught by the integrity
    // check, which is why "danificado" is expected and not "inválido".
    bytes[20] = char(bytes[20] ^ 1);
    const QString trocado
        = QString::fromLatin1(bytes.toBase64()).replace(QLatin1Char('/'), QLatin1String("!>>!"));
    struct Caso {
        const char* nome;
        QString valor;
        QString frase;
        // Part of the expected message; it tells the three kinds of refusal apart: damaged or
        // wrong phrase, badly formed, and phrase not configured. The cut value is badly formed
        // because 20 base64 characters give at most 15 bytes, fewer than the IV alone.
        const char* trecho;
    } casos[] = {
        { "um caractere trocado -> danificado", trocado, kFrase, "danificado" },
        { "frase-senha errada -> danificado", bom, QStringLiteral("outra frase"), "danificado" },
        { "cortado -> inválido", bom.left(20), kFrase, "inválido" },
        { "não é base64 -> inválido", QStringLiteral("abc$%def"), kFrase, "inválido" },
        { "vazio -> inválido", QString(), kFrase, "inválido" },
        { "frase vazia -> não configurada", bom, QString(), "não configurada" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A known text is put in the output first, so the last check can show that a refused value
        // leaves the caller's variable as it was.
        QString claro = QStringLiteral("intacto");
        QString erro;
        EXPECT_FALSE(descriptografa(c.valor, c.frase, &claro, &erro));
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << S(erro);
        EXPECT_EQ(claro, QStringLiteral("intacto"));
    }
}

TEST(TokenRequisicao, VetorConhecido)
{
    // The token depends on nothing but the day and the secret, so a fixed date gives a fixed
    // answer; 29 February also pins how a leap day is written into it.
    EXPECT_EQ(S(token::Calcula(QDate(2024, 2, 29), QStringLiteral("segredo-demo"))),
        "5d17168fd1fa75a78856d3d293c3564b1f6206253ac8ad525f4cb735fa35b1d5");
}

TEST(TokenRequisicao, DiasAceitos)
{
    const QString segredo = QStringLiteral("segredo;do,token");
    // New Year's Day, so that "yesterday" is 31 December 2024 and the one-day tolerance is tested
    // across a change of month and year.
    const QDate hoje(2025, 1, 1);
    const QString sql = QStringLiteral("select 1 from rdb$database");
    struct Caso {
        const char* nome;
        QString texto;
        // A missing token and a wrong one are separate outcomes. The mark with nothing after it
        // counts as missing, not as invalid.
        token::Conferencia esperado;
    } casos[] = {
        { "de hoje -> válido", sql + "!<t<!" + token::Calcula(hoje, segredo), token::Conferencia::Valido },
        { "de ontem -> válido", sql + "!<t<!" + token::Calcula(hoje.addDays(-1), segredo),
            token::Conferencia::Valido },
        { "de amanhã -> válido", sql + "!<t<!" + token::Calcula(hoje.addDays(1), segredo),
            token::Conferencia::Valido },
        { "de dois dias atrás -> inválido", sql + "!<t<!" + token::Calcula(hoje.addDays(-2), segredo),
            token::Conferencia::Invalido },
        { "de daqui a dois dias -> inválido", sql + "!<t<!" + token::Calcula(hoje.addDays(2), segredo),
            token::Conferencia::Invalido },
        { "outro segredo -> inválido", sql + "!<t<!" + token::Calcula(hoje, QStringLiteral("x")),
            token::Conferencia::Invalido },
        { "sem token -> ausente", sql, token::Conferencia::Ausente },
        { "marca sem dígitos -> ausente", sql + "!<t<!", token::Conferencia::Ausente },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString sem;
        EXPECT_EQ(token::Confere(c.texto, segredo, hoje, &sem), c.esperado);
        // The SQL without its mark and token is compared only for accepted texts; the test asks
        // nothing of the output after a refusal.
        if (c.esperado == token::Conferencia::Valido) {
            EXPECT_EQ(sem, sql);
        }
    }
}

TEST(ProtocoloMiddleware, PreparaSqlSubstituiEAnexaToken)
{
    // The clock is held still so that the token's day is known. It is released right after the
    // call, before the first check, since an ASSERT that fails leaves the function at once and
    // would keep the clock frozen for the tests that follow.
    Clock::setFixed(QDateTime(QDate(2025, 3, 10), QTime(23, 30), QTimeZone::utc()));
    const QString sql = QStringLiteral("select * from t where d = '01/02/2024' and n like 'AB%'");
    const QString enviado = protocolo::prepara_sql(sql, QStringLiteral("s"));
    Clock::reset();
    // Each "/" becomes "!<<!" and the "%" becomes "!<p<!"; the token mark comes straight after the
    // SQL.
    EXPECT_TRUE(enviado.startsWith(
        QStringLiteral("select * from t where d = '01!<<!02!<<!2024' and n like 'AB!<p<!'!<t<!")));
    QString sem;
    ASSERT_EQ(
        token::Confere(enviado, QStringLiteral("s"), QDate(2025, 3, 10), &sem), token::Conferencia::Valido);
    // Decoding runs on the text Confere has already stripped: the token comes off first, then the
    // substitutions are undone.
    EXPECT_EQ(protocolo::DecodificaSql(sem), sql);
}

TEST(ProtocoloMiddleware, SegmentosIdaEVolta)
{
    // The samples cover an empty segment, line breaks, characters reserved in URLs, and one beyond
    // the 16-bit range, which takes two QChar units and four UTF-8 bytes.
    const QString textos[] = { QStringLiteral("select 'ÇÃÉçº' from x where a <> 'b c'"), QStringLiteral(""),
        QStringLiteral("linha\r\nnova?#[]"), QStringLiteral("a+b=c;d,e!f'g(h)*@:"), QStringLiteral("€ 𝄞") };
    for (const QString& t : textos) {
        const QByteArray seg = protocolo::CodificaSegmento(t);
        // Unescaped, a slash would split the segment, a question mark would start the query and a
        // space would end the target in the request line.
        EXPECT_FALSE(seg.contains('/'));
        EXPECT_FALSE(seg.contains('?'));
        EXPECT_FALSE(seg.contains(' '));
        QString volta;
        ASSERT_TRUE(protocolo::DecodificaSegmento(seg, &volta)) << seg.constData();
        EXPECT_EQ(volta, t);
    }
    // A space becomes "%20" and not "+", and "Ç" is escaped as its two UTF-8 bytes, C3 87.
    EXPECT_EQ(protocolo::CodificaSegmento(QStringLiteral("a b/Ç")), QByteArray("a%20b%2F%C3%87"));
    QString lixo;
    // In turn: an escape with no digits, one with a single digit, digits that are not hexadecimal,
    // a UTF-8 sequence cut short, bytes that can't occur in UTF-8, and an escaped NUL, which is
    // refused although it decodes.
    for (const char* ruim : { "%", "%4", "%GG", "%C3", "%FF%FE", "a%00b" })
        EXPECT_FALSE(protocolo::DecodificaSegmento(ruim, &lixo)) << ruim;
}

TEST(ProtocoloMiddleware, LeCaminho)
{
    const QString prefixo = QStringLiteral("securit_y_11_2");
    // The seventh argument is empty on purpose: it shows up as "//" in the path and must come back
    // as an empty string, not be collapsed. A call takes exactly eight, so the cases with seven
    // and nine segments are malformed.
    const QStringList oito = { "sql", "a", "b", "c", "d", "e", "", "4500" };
    const QByteArray bom = protocolo::MontaCaminho(prefixo, protocolo::Metodo::FSelect2, oito);
    EXPECT_EQ(bom, QByteArray("/securit_y_11_2/datasnap/rest/TServerMethods1/f_select2/sql/a/b/c/d/e//4500"));
    struct Caso {
        const char* nome;
        QByteArray alvo;
        // The expected outcome depends on which part fails: the prefix, the method or the
        // arguments. "f_select" is unknown although "f_select2" begins with it, so names are
        // matched whole.
        protocolo::LeituraCaminho esperado;
    } casos[] = {
        { "caminho completo -> ok", bom, protocolo::LeituraCaminho::Ok },
        { "com consulta -> ok", bom + "?x=1", protocolo::LeituraCaminho::Ok },
        { "segmento a menos -> malformado", bom.left(bom.lastIndexOf('/')),
            protocolo::LeituraCaminho::Malformado },
        { "segmento a mais -> malformado", bom + "/extra", protocolo::LeituraCaminho::Malformado },
        { "método desconhecido -> desconhecido",
            "/securit_y_11_2/datasnap/rest/TServerMethods1/f_select/a/b/c/d/e/f/g/h",
            protocolo::LeituraCaminho::MetodoDesconhecido },
        { "outro prefixo -> fora", "/outro/datasnap/rest/TServerMethods1/f_select2/a/b/c/d/e/f/g/h",
            protocolo::LeituraCaminho::ForaDoPrefixo },
        { "escape ruim -> malformado",
            "/securit_y_11_2/datasnap/rest/TServerMethods1/m_select/%ZZ/b/c/d/e/f/g/h",
            protocolo::LeituraCaminho::Malformado },
        { "raiz -> fora", "/", protocolo::LeituraCaminho::ForaDoPrefixo },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        protocolo::Chamada ch;
        QString erro;
        EXPECT_EQ(protocolo::LeCaminho(c.alvo, prefixo, &ch, &erro), c.esperado);
        if (c.esperado == protocolo::LeituraCaminho::Ok) {
            EXPECT_EQ(ch.metodo, protocolo::Metodo::FSelect2);
            EXPECT_EQ(ch.argumentos, oito);
        } else {
            // Each refusal must also come with a message.
            EXPECT_FALSE(erro.isEmpty());
        }
    }
}

TEST(TabelaResultado, DecimaisExatos)
{
    // The value is v divided by ten to the power of escala, held as an integer so that no rounding
    // takes place: 1000 with scale 4 is 0.1000, trailing zeros kept.
    struct Caso {
        qint64 v;
        int escala;
        const char* texto;
    } casos[]
        = { { 1000, 4, "0.1000" }, { -5, 2, "-0.05" }, { 12, 0, "12" }, { -123456789, 3, "-123456.789" },
              { std::numeric_limits<qint64>::min(), 4, "-922337203685477.5808" }, { 0, 2, "0.00" } };
    // Two cases are easy to break: -5 with scale 2 has a zero integer part, yet must keep its
    // sign, and the smallest qint64 has no positive counterpart in 64 bits, so plain negation
    // would overflow.
    for (const Caso& c : casos)
        EXPECT_EQ(S(TextoDecimal(c.v, c.escala)), c.texto);
}

TEST(TabelaResultado, JsonIdaEVoltaComTodosOsTipos)
{
    TabelaResultado t;
    t.colunas = { { "I", TipoColuna::Inteiro }, { "G", TipoColuna::InteiroGrande },
        { "D", TipoColuna::Decimal, 4 }, { "F", TipoColuna::Flutuante }, { "T", TipoColuna::Texto },
        { "TL", TipoColuna::TextoLongo }, { "DT", TipoColuna::Data }, { "H", TipoColuna::Hora },
        { "TS", TipoColuna::DataHora }, { "B", TipoColuna::Binario }, { "L", TipoColuna::Logico } };
    // 9007199254740993 is 2^53 + 1, which a double can't represent, so it shows any passage
    // through a JSON number. The text has quotes, a backslash and control characters to escape,
    // and the byte array needs its explicit length because it starts with a NUL.
    t.linhas.append({ qint64(-7), qint64(9007199254740993LL), QStringLiteral("0.1000"), 0.1,
        QStringLiteral("Ç \"aspas\" \\ \n\t\x01"), QStringLiteral("longo º"), QDate(2024, 2, 29),
        QTime(23, 59, 58, 123), QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1, 5)), QByteArray("\x00\xff", 2),
        true });
    // A second row of null cells, one per column, to check that null survives for each of the
    // types.
    t.linhas.append(QVector<QVariant>(t.colunas.size()));
    const QByteArray json = TabelaJson(t);
    EXPECT_TRUE(json.contains("\"0.1000\"")) << "decimais viajam como texto exato";
    EXPECT_TRUE(json.contains("\"9007199254740993\""));
    EXPECT_TRUE(json.contains("\"2024-02-29\""));
    // Milliseconds are padded to three digits: 5 ms is written ".005", not ".5".
    EXPECT_TRUE(json.contains("\"1999-12-31T00:00:01.005\""));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    ASSERT_EQ(pe.error, QJsonParseError::NoError) << json.constData();
    TabelaResultado lida;
    QString erro;
    ASSERT_TRUE(LeTabelaJson(doc.object(), &lida, &erro)) << S(erro);
    ASSERT_EQ(lida.colunas.size(), t.colunas.size());
    // The scale has to travel with the column, since the reader checks the decimals of each cell
    // against it.
    EXPECT_EQ(lida.colunas[2].escala, 4);
    ASSERT_EQ(lida.linhas.size(), 2);
    for (int i = 0; i < t.colunas.size(); ++i) {
        SCOPED_TRACE(S(t.colunas[i].nome));
        EXPECT_EQ(lida.linhas[0][i], t.linhas[0][i]);
        EXPECT_TRUE(lida.linhas[1][i].isNull());
    }
}

TEST(TabelaResultado, LeituraRecusaDesvios)
{
    // One deviation each: unknown type, more cells than columns, text in an integer column, one
    // decimal place where the scale asks for two, a decimal column without scale, a date not in
    // ISO form, a fraction in an integer column, and no "linhas".
    const char* ruins[] = {
        R"({"colunas":[{"nome":"A","tipo":"inexistente"}],"linhas":[]})",
        R"({"colunas":[{"nome":"A","tipo":"inteiro"}],"linhas":[[1,2]]})",
        R"({"colunas":[{"nome":"A","tipo":"inteiro"}],"linhas":[["1"]]})",
        R"({"colunas":[{"nome":"A","tipo":"decimal","escala":2}],"linhas":[["0.1"]]})",
        R"({"colunas":[{"nome":"A","tipo":"decimal"}],"linhas":[]})",
        R"({"colunas":[{"nome":"A","tipo":"data"}],"linhas":[["29/02/2024"]]})",
        R"({"colunas":[{"nome":"A","tipo":"inteiro"}],"linhas":[[1.5]]})",
        R"({"colunas":[]})",
    };
    for (const char* r : ruins) {
        TabelaResultado t;
        QString erro;
        // These strings must stay well-formed JSON: a syntax error would give an empty object,
        // which would be refused for another reason than the one under test.
        EXPECT_FALSE(LeTabelaJson(QJsonDocument::fromJson(r).object(), &t, &erro)) << r;
        EXPECT_FALSE(erro.isEmpty());
    }
}

TEST(ProtocoloMiddleware, Respostas)
{
    TabelaResultado t;
    t.colunas = { { "A", TipoColuna::Texto } };
    t.linhas = { { QStringLiteral("x") } };
    QString msg;
    TabelaResultado lida;
    bool tem = false;
    QString erro;
    ASSERT_TRUE(protocolo::LeRespostaTabela(protocolo::RespostaTabela({}, &t), &msg, &lida, &tem, &erro));
    EXPECT_TRUE(tem);
    EXPECT_TRUE(msg.isEmpty());
    // The column is named "A" and asked for as "a": lookup by name ignores case.
    EXPECT_EQ(lida.valor(0, "a").toString(), "x");
    ASSERT_TRUE(protocolo::LeRespostaTabela(
        protocolo::RespostaTabela(QStringLiteral("falhou \"x\""), nullptr), &msg, &lida, &tem, &erro));
    // The previous reply left this flag true, so false here shows that a reply without a table
    // clears it.
    EXPECT_FALSE(tem);
    EXPECT_EQ(msg, QStringLiteral("falhou \"x\""));
    // Starts as true so that the false read from the reply can't be mistaken for a value never
    // written.
    bool ok = true;
    ASSERT_TRUE(protocolo::LeRespostaExecucao(
        protocolo::RespostaExecucao(QStringLiteral("m"), false), &msg, &ok, &erro));
    EXPECT_FALSE(ok);
    // A lone message without the outcome is not an execution reply, and a page of HTML, such as a
    // proxy might send, is not a table reply; both must fail instead of passing for an empty
    // result.
    EXPECT_FALSE(protocolo::LeRespostaExecucao("{\"result\":[\"\"]}", &msg, &ok, &erro));
    EXPECT_FALSE(protocolo::LeRespostaTabela("<html>", &msg, &lida, &tem, &erro));
}

} // namespace
