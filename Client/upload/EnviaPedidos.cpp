#include "upload/EnviaPedidos.h"

#include "app/uDMConta.h"
#include "common/Decimal.h"
#include "common/Formatos.h"
#include "common/SqlFB.h"
#include "common/uUtil.h"
#include "remote/TabelaResultado.h"
#include "store/Db.h"
#include "sync/GravaBloco.h"
#include "sync/ProgressoSync.h"
#include "sync/Remoto.h"
#include "upload/BlocoEnvio.h"
#include "upload/EnvioSimultaneo.h"
#include "upload/RecusaEnvio.h"
#include "upload/ReservaEstoque.h"

#include <QDateTime>
#include <QHash>
#include <functional>

namespace vendas {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDica
    = QStringLiteral("\r\nSE TIVER ESTOQUE INSUFICIENTE REMOVA O ITEM DO PEDIDO EDITANDO O MESMO.\r\n");
const QString kAplicativo = QStringLiteral("Talvora Vendas");
// The context variable that carries an order's resend key into its header block. A back office
// that knows it (docs/back-office.md) recognises a header sent again by it; one that does not
// never reads it, and the block stays an ordinary one for it.
const QString kVariavelChave = QStringLiteral("APP_CHAVE_ENVIO");
const QDate kNivel2020(2020, 1, 24);
const QDate kNivel2022(2022, 4, 10);

// One local row, by column name.
using Linha = QHash<QString, QVariant>;

bool LeLinhas(Db& db, const QString& sql, QVector<Linha>* linhas, QString* erro)
{
    linhas->clear();
    Query q(db, sql);
    while (q.next()) {
        Linha l;
        for (int i = 0; i < q.columnCount(); ++i)
            if (!l.contains(q.columnName(i).toLower()))
                l.insert(q.columnName(i).toLower(), q.value(i));
        linhas->append(l);
    }
    if (!q.error().isEmpty()) {
        *erro = CabecalhoGravacaoLocal() + q.error();
        return false;
    }
    return true;
}

// Quoted text of a value; null gives ''.
QString Txt(const QVariant& v)
{
    return SqlTexto(v.isNull() ? QString() : v.toString());
}

// Quoted number with `casas` decimals and a full stop; null counts as 0.
QString Num(const QVariant& v, int casas)
{
    return SqlTexto(SqlNumero(v.isNull() ? 0.0 : v.toDouble(), casas));
}

QDate DataLocal(const QVariant& v)
{
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Quoted 'dd.mm.yyyy'; an absent date gives ''.
QString Data(const QVariant& v)
{
    const QDate d = DataLocal(v);
    return SqlTexto(d.isValid() ? DataFB(d) : QString());
}

// The time of day of a stored date-time ("yyyy-MM-ddTHH:mm:ss"); invalid when it has none.
QTime HoraLocal(const QVariant& v)
{
    const QString s = v.toString();
    if (s.size() < 19)
        return {};
    return QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
}

// Quoted 'dd.mm.yyyy hh:nn:ss' (the date of `data` with the time of `hora`), or the date alone
// when no time is known. The back office recognises a header sent again by this value.
QString DataHora(const QVariant& data, const QVariant& hora)
{
    const QDate d = DataLocal(data);
    if (!d.isValid())
        return SqlTexto(QString());
    const QTime t = HoraLocal(hora);
    return SqlTexto(DataFB(d) + (t.isValid() ? u' ' + t.toString(QStringLiteral("HH:mm:ss")) : QString()));
}

bool EhVerdade(const QVariant& v, const char* valor)
{
    return v.toString() == QLatin1String(valor);
}

// valor − round_half_even(valor × desconto ÷ 100, 2) + valor_frete, in cents.
QString TotalEmail(const Linha& p)
{
    const auto valor = Decimal::de(p.value("valor").toDouble(), 2);
    const auto desconto = Decimal::de(p.value("desconto").toDouble(), 9);
    const auto frete = Decimal::de(p.value("valor_frete").toDouble(), 2);
    if (!valor || !desconto || !frete)
        return FormataNumero(0.0, Padrao::Dinheiro);
    // cents × 10^-9 % → the discount in units of 10^-11 cents… kept exact in 128 bits.
    const __int128 produto = __int128(valor->unidades()) * desconto->unidades(); // 10^-11 reais × 100
    const __int128 escala = __int128(100000000000LL); // to cents
    __int128 q = produto / escala;
    const __int128 r = produto % escala;
    const __int128 dobro = (r < 0 ? -r : r) * 2;
    if (dobro > escala || (dobro == escala && (q % 2 != 0)))
        q += produto < 0 ? -1 : 1;
    const qint64 centavos = valor->unidades() - qint64(q) + frete->unidades();
    return FormataNumero(Decimal::unidades(centavos, 2).real(), Padrao::Dinheiro);
}

class Envio {
public:
    Envio(TDMConta& dm, QString* email, ProgressoSync& p)
        : dm_(dm)
        , db_(dm.db)
        , email_(email)
        , p_(p)
        , reserva_(dm, p)
    {
    }

    // The steps in order; the first failure ends the upload with its message. Reservations of
    // uploads that died go first, before anything is reserved again; once every line is sent the
    // reservation id of this upload has done its work.
    QString Executa()
    {
        QString erro;
        if (!reserva_.LiberaAbandonadas(&erro) || !Promove(&erro) || !Pedidos(&erro) || !ItensPedidos(&erro)
            || !CoresPedidos(&erro) || !Vendas(&erro) || !ItensVendas(&erro) || !CoresVendas(&erro)
            || !reserva_.Conclui(&erro) || !Recebimentos(&erro) || !Pendentes(&erro))
            return erro;
        return {};
    }

private:
    bool nivelCabecalho() const { return dm_.versao_store_procedure >= kNivel2020; }
    bool nivelLinhas() const { return dm_.versao_store_procedure >= kNivel2022; }

    // 1. Orders of customers now registered in the back office: customer code and 'U'.
    bool Promove(QString* erro)
    {
        QVector<Linha> linhas;
        if (!LeLinhas(db_,
                QStringLiteral(
                    "SELECT * FROM pedidos p INNER JOIN clientes c ON c.cliente_id = p.cod_cli AND "
                    "c.status = 'S' WHERE p.status = 'I';"),
                &linhas, erro))
            return false;
        for (const Linha& l : linhas) {
            QVariant codigo;
            Query q(db_, QStringLiteral("SELECT codigo FROM clientes WHERE cliente_id = :cliente"));
            q.bind(QStringLiteral("cliente"), l.value("cod_cli"));
            if (!q.primeiroValor(&codigo)) {
                *erro = CabecalhoGravacaoLocal() + q.error();
                return false;
            }
            Query u(db_,
                QStringLiteral(
                    "UPDATE pedidos SET cod_cli = :codigo, status = :status WHERE pedido_id = :pedido"));
            u.bind(QStringLiteral("codigo"), codigo)
                .bind(QStringLiteral("status"), QStringLiteral("U"))
                .bind(QStringLiteral("pedido"), l.value("pedido_id"));
            if (!u.exec()) {
                *erro = CabecalhoGravacaoLocal() + u.error();
                return false;
            }
        }
        return true;
    }

    // The order's resend key: the one it was saved with, or, for an order saved before the
    // device had keys, a new one written to the device before the header carries it anywhere.
    bool Chave(const Linha& p, QString* chave, QString* erro)
    {
        *chave = p.value("chave_envio").toString();
        if (!chave->isEmpty())
            return true;
        *chave = uUtil::NovoGUID();
        if (chave->isEmpty()) {
            *erro = QStringLiteral("Não foi possível gerar a chave de envio do pedido.");
            return false;
        }
        return ExecutaLocais(db_,
            { { QStringLiteral("UPDATE pedidos SET chave_envio = :chave WHERE pedido_id = :id"),
                { { QStringLiteral("chave"), *chave }, { QStringLiteral("id"), p.value("pedido_id") } } } },
            erro);
    }

    // A header block: it sets the order's resend key in a transaction context variable before
    // the procedure runs.
    static QString BlocoCabecalho(const QString& retorno, const QString& chave, const QString& select)
    {
        return QStringList { QStringLiteral("Execute block"), retorno, QStringLiteral(" as begin "),
            QStringLiteral("vnumero = rdb$set_context('USER_TRANSACTION', ") + SqlTexto(kVariavelChave)
                + QStringLiteral(", ") + SqlTexto(chave) + QStringLiteral(");"),
            select, QStringLiteral("suspend;"), QStringLiteral("end") }
            .join(kCrLf);
    }

    // The number of a header's answer; false with the message on a refusal.
    static bool Numero(const ResultadoEnvio& r, qint64* numero, QString* erro)
    {
        if (!r.msg.isEmpty()) {
            *erro = r.msg;
            return false;
        }
        bool ok = false;
        *numero
            = r.tabela.linhas.isEmpty() ? 0 : r.tabela.valor(0, QStringLiteral("vnumero")).toLongLong(&ok);
        if (!ok || *numero <= 0) {
            *erro = QStringLiteral("O servidor não devolveu o número.");
            return false;
        }
        return true;
    }

    // The local statements of a numbered order or sale, in one transaction.
    bool Numera(const Linha& p, qint64 numero, bool receb, QString* erro)
    {
        const QVariant id = p.value("pedido_id");
        ComandoLocal cab { QStringLiteral("UPDATE pedidos SET numero = :A, status = :B")
                + (receb ? QStringLiteral(", enviar_receb='S' ") : QString())
                + QStringLiteral(" WHERE pedido_id = :C;"),
            { { QStringLiteral("A"), numero }, { QStringLiteral("B"), QStringLiteral("S") },
                { QStringLiteral("C"), id } } };
        ComandoLocal itens { QStringLiteral("update pedidos_itens set enviar=:numero WHERE pedido_id = :id"),
            { { QStringLiteral("numero"), numero }, { QStringLiteral("id"), id } } };
        ComandoLocal cores { QStringLiteral("update pedidos_cores set enviar=:numero WHERE pedido_id = :id"),
            { { QStringLiteral("numero"), numero }, { QStringLiteral("id"), id } } };
        return ExecutaLocais(db_, { cab, itens, cores }, erro);
    }

    // What the header stages of orders and of direct sales differ in.
    struct TipoCabecalho {
        bool venda = false;
        QString prefixo; // before the back office's refusal
        QString retorno; // the header block's returns clause
        std::function<QString(const Linha&)> select; // the procedure call
        std::function<bool(const Linha&, qint64, QString*)> registra; // the numbered order on the device
    };

    // Each order's stock reservation, then its header; the number and the order's lines marked
    // with it recorded on the device. The calls of the next order go while this order's header is
    // in flight (EnvioSimultaneo: one header at a time, each after its own reservation was
    // accepted; reservation blocks that share a product, colour and size never together). Each
    // order is prepared on the device (its resend key, the reservation rows read) before its
    // calls go, and taken in order. With no order of the kind, the rows an interrupted upload
    // left marked are still reserved.
    bool Cabecalhos(const QVector<Linha>& lista, const TipoCabecalho& tipo, QString* erro)
    {
        struct Preparado {
            const Linha* linha = nullptr; // null: the leftover reservation of a stage with no order
            qint64 id = 0;
            QVector<BlocoMontado> reservas;
        };
        // Orders prepared ahead of the one being taken: their calls are added while it waits.
        constexpr qsizetype kAdiante = EnviosSimultaneos > 1 ? 1 : 0;
        const qsizetype n = lista.isEmpty() ? 1 : lista.size();
        EnvioSimultaneo envio(dm_, EnviosSimultaneos);
        QVector<Preparado> preparados;
        QString erroPreparo; // the failure that stopped the preparation
        for (qsizetype i = 0; i < n; ++i) {
            while (erroPreparo.isEmpty() && preparados.size() < n && preparados.size() <= i + kAdiante) {
                Preparado pr;
                pr.linha = lista.isEmpty() ? nullptr : &lista[preparados.size()];
                pr.id = pr.linha ? pr.linha->value("pedido_id").toLongLong() : 0;
                QString chave, e;
                if ((pr.linha && !Chave(*pr.linha, &chave, &e))
                    || !reserva_.Prepara(pr.id, tipo.venda, &pr.reservas, &e)) {
                    erroPreparo = e.isEmpty() ? CabecalhoGravacaoLocal() : e;
                    break;
                }
                for (const BlocoMontado& b : pr.reservas)
                    envio.Adiciona(ChamadaEnvio::DoBloco(b));
                if (pr.linha)
                    envio.Adiciona({ BlocoCabecalho(tipo.retorno, chave, tipo.select(*pr.linha)), true, 20000,
                        false, {}, true });
                preparados.append(std::move(pr));
            }
            if (i >= preparados.size()) { // every order before it was recorded
                *erro = erroPreparo;
                return false;
            }
            const Preparado& pr = preparados[i];
            for (const BlocoMontado& b : pr.reservas) {
                const ResultadoEnvio r = envio.Toma();
                if (!r.ok) {
                    envio.Encerra(); // a reservation still in flight would stay behind the clean-up
                    *erro = ReservaEstoque::TextoRecusa(tipo.venda, b.cheio(), r.msg);
                    reserva_.Limpa();
                    reserva_.VoltaEdicao(pr.id);
                    return false;
                }
                if (EnvioInterrompidoAgora()) {
                    *erro = TextoEnvioInterrompido();
                    return false;
                }
                p_.AvancaPasso(b.chamadas);
            }
            if (!pr.linha)
                continue;
            qint64 numero = 0;
            if (!Numero(envio.Toma(), &numero, erro)) {
                envio.Encerra();
                reserva_.Limpa();
                *erro = tipo.prefixo + *erro;
                RegistraRecusaPedido(db_, pr.id, *erro);
                return false;
            }
            if (EnvioInterrompidoAgora()) {
                *erro = TextoEnvioInterrompido();
                return false;
            }
            if (!tipo.registra(*pr.linha, numero, erro))
                return false;
            p_.AvancaPasso();
        }
        return true;
    }

    // 2 and 3. Order headers.
    bool Pedidos(QString* erro)
    {
        QVector<Linha> pedidos;
        if (!LeLinhas(db_,
                QStringLiteral(
                    "SELECT a.*,b.nome FROM pedidos a left join clientes b on (b.codigo=a.cod_cli) WHERE "
                    "a.status = 'U' AND (a.tipo = 'P' or a.tipo is null or a.tipo='')"),
                &pedidos, erro))
            return false;
        p_.IniciaPasso(int(pedidos.size()));
        p_.RegistraContagem(QStringLiteral("pedidos: "), pedidos.size(), Contagem::Incluido);
        TipoCabecalho tipo;
        tipo.prefixo = QStringLiteral("Incluir Pedido ");
        tipo.retorno = QStringLiteral("returns (vnumero int)");
        tipo.select = [this](const Linha& p) {
            QString forma = p.value("forma_pagto").toString();
            if (forma == QLatin1String("10"))
                forma = QStringLiteral("17");
            else if (forma == QLatin1String("11") && dm_.BASE_DADOS == u'F')
                forma = QStringLiteral("31");
            QStringList args { Data(p.value("data")), Num(p.value("valor"), 2), Data(p.value("data_entr")),
                Txt(p.value("cod_cli")), Txt(p.value("obs_ped")), Txt(p.value("cod_prazo")),
                Txt(p.value("opcao_preco")), Txt(p.value("guia")), Txt(p.value("frete")),
                Txt(p.value("cod_dig")), Txt(p.value("cod_vend")), Txt(p.value("cod_transp")),
                SqlTexto(forma), DataHora(p.value("data_alt_reg"), p.value("data_alt_reg")),
                Txt(p.value("imei")), SqlTexto(p.value("classif_ped").toString().trimmed()),
                Num(p.value("desconto"), 9), Num(p.value("valor_frete"), 2) };
            if (nivelCabecalho())
                args << SqlTexto(kAplicativo);
            return QStringLiteral("select numero from ")
                + (nivelCabecalho() ? QStringLiteral("app_pedido_insert_v2")
                                    : QStringLiteral("app_pedido_insert"))
                + u'(' + args.join(u',') + QStringLiteral(") into vnumero;");
        };
        tipo.registra = [this](const Linha& p, qint64 numero, QString* e) {
            if (!Numera(p, numero, false, e))
                return false;
            if (email_) {
                if (!email_->isEmpty())
                    *email_ += QStringLiteral(" \r\n \r\n");
                *email_ += QStringLiteral("Pedido: ") + QString::number(numero).rightJustified(6, u'0')
                    + QStringLiteral(" de ") + FormataData(DataLocal(p.value("data"))) + kCrLf
                    + QStringLiteral("Nome: ") + p.value("cod_dig").toString().rightJustified(8, u'0') + u'-'
                    + p.value("nome").toString() + kCrLf + QStringLiteral("Valor: ") + TotalEmail(p);
            }
            return true;
        };
        return Cabecalhos(pedidos, tipo, erro);
    }

    // Sends the rows' calls in blocks of 16, several blocks in flight (EnviaBlocos); on a refusal
    // the message with `prefixo` + " 1 " (a full block) or " 2 " (the last one), the stock hint
    // when `dica` and a reservation id exists, and the reservation clean-up once no block is in
    // flight.
    bool EnviaLinhas(const QVector<ChamadaBloco>& chamadas, const QString& prefixo, bool dica, QString* erro)
    {
        FalhaBlocos falha;
        if (EnviaBlocos(
                dm_, MontaBlocos(chamadas), EnviosSimultaneos, [this](int n) { p_.AvancaPasso(n); }, erro,
                &falha))
            return true;
        if (falha.local)
            return false;
        const bool comDica = dica && reserva_.temId();
        reserva_.Limpa();
        *erro = prefixo + (falha.cheio ? QStringLiteral(" 1 ") : QStringLiteral(" 2 "))
            + (comDica ? kDica : QString()) + *erro;
        return false;
    }

    // The key of a line: its product and size. A line procedure releases the upload's reservation
    // of its product and size (by colour or all colours) beginning with the oldest order's rows,
    // so two blocks in flight with the same product and size would delete the same rows.
    static QString ChaveLinha(const Linha& l)
    {
        return l.value("cod_prod").toString() + u'\x1f' + l.value("tamanho").toString();
    }

    static ComandoLocal LimpaItem(const Linha& l)
    {
        return { QStringLiteral(
                     "update pedidos_itens set enviar=null where pedido_id=:id and cod_prod=:prod and "
                     "tamanho=:tam;"),
            { { QStringLiteral("id"), l.value("pedido_id") }, { QStringLiteral("prod"), l.value("cod_prod") },
                { QStringLiteral("tam"), l.value("tamanho") } } };
    }

    static ComandoLocal LimpaCor(const Linha& l)
    {
        return {
            QStringLiteral("update pedidos_cores set enviar=null where pedido_id=:id and cod_prod=:prod and "
                           "cod_cor=:cor and tamanho=:tam;"),
            { { QStringLiteral("id"), l.value("pedido_id") }, { QStringLiteral("prod"), l.value("cod_prod") },
                { QStringLiteral("cor"), l.value("cod_cor") }, { QStringLiteral("tam"), l.value("tamanho") } }
        };
    }

    // 4. Order items.
    bool ItensPedidos(QString* erro)
    {
        QVector<Linha> linhas;
        if (!LeLinhas(db_,
                QStringLiteral(
                    "SELECT a.* FROM pedidos_itens a inner join pedidos b on (b.pedido_id=a.pedido_id and "
                    "(b.tipo='P' or b.tipo is null or b.tipo='')) WHERE a.enviar is not null"),
                &linhas, erro))
            return false;
        p_.IniciaPasso(int(linhas.size()));
        p_.RegistraContagem(QStringLiteral("itens pedidos: "), linhas.size(), Contagem::Incluido);
        const QString proc = nivelLinhas() ? QStringLiteral("EXECUTE PROCEDURE app_itens_pedido_insert_V2(")
                                           : QStringLiteral("EXECUTE PROCEDURE app_itens_pedido_insert(");
        QVector<ChamadaBloco> chamadas;
        for (const Linha& l : linhas)
            chamadas.append({ proc + SqlInteiro(l.value("enviar").toLongLong()) + u','
                    + Txt(l.value("cod_prod")) + u',' + Txt(l.value("tamanho")) + u','
                    + Txt(l.value("autoinc_tam")) + u',' + Num(l.value("quant_ped"), 4) + u','
                    + Num(l.value("preco"), 4) + u',' + Txt(l.value("obs"))
                    + (nivelLinhas() ? u',' + reserva_.id() : QString()) + QStringLiteral(");"),
                LimpaItem(l), ChaveLinha(l) });
        return EnviaLinhas(chamadas, QStringLiteral("Incluir Itens Pedido"), true, erro);
    }

    // 5. Order colours: sent in edition 'N'; elsewhere only cleared on the device.
    bool CoresPedidos(QString* erro)
    {
        QVector<Linha> linhas;
        if (!LeLinhas(db_,
                QStringLiteral(
                    "SELECT a.* FROM pedidos_cores a inner join pedidos b on (b.pedido_id=a.pedido_id and "
                    "(b.tipo='P' or b.tipo is null or b.tipo='')) WHERE a.enviar is not null "),
                &linhas, erro))
            return false;
        p_.IniciaPasso(int(linhas.size()));
        if (dm_.BASE_DADOS != u'N') {
            QVector<ComandoLocal> locais;
            for (const Linha& l : linhas)
                locais.append(LimpaCor(l));
            if (!ExecutaLocais(db_, locais, erro))
                return false;
            p_.AvancaPasso(int(linhas.size()));
            return true;
        }
        p_.RegistraContagem(QStringLiteral("cores pedidos: "), linhas.size(), Contagem::Incluido);
        const QString proc = nivelLinhas() ? QStringLiteral("EXECUTE PROCEDURE app_cores_pedido_insert_v2(")
                                           : QStringLiteral("EXECUTE PROCEDURE app_cores_pedido_insert(");
        QVector<ChamadaBloco> chamadas;
        for (const Linha& l : linhas)
            chamadas.append(
                { proc + SqlInteiro(l.value("enviar").toLongLong()) + u',' + Txt(l.value("cod_prod")) + u','
                        + Txt(l.value("cod_cor")) + u',' + Txt(l.value("tamanho")) + u','
                        + Txt(l.value("autoinc_tam")) + u',' + Num(l.value("quant"), 3)
                        + (nivelLinhas() ? u',' + reserva_.id() : QString()) + QStringLiteral(");"),
                    LimpaCor(l), ChaveLinha(l) });
        return EnviaLinhas(chamadas, QStringLiteral("Incluir Itens Pedido cores"), true, erro);
    }

    // 6 and 7. Direct-sale headers.
    bool Vendas(QString* erro)
    {
        QVector<Linha> vendas;
        if (!LeLinhas(db_, QStringLiteral("SELECT * FROM pedidos WHERE status = 'U' AND tipo = 'V'"), &vendas,
                erro))
            return false;
        p_.IniciaPasso(int(vendas.size()));
        p_.RegistraContagem(QStringLiteral("Vendas: "), vendas.size(), Contagem::Incluido);
        TipoCabecalho tipo;
        tipo.venda = true;
        tipo.prefixo = QStringLiteral("Incluir Venda ");
        tipo.retorno = QStringLiteral("returns (vnumero int, vid_baixa int)");
        tipo.select = [this](const Linha& v) {
            QString forma = v.value("forma_pagto").toString();
            if (forma.isEmpty())
                forma = QStringLiteral("7");
            QStringList args { DataHora(v.value("data"), v.value("data_alt_reg")), Txt(v.value("cod_cli")),
                Txt(v.value("obs_ped")), Txt(v.value("cod_prazo")), Txt(v.value("opcao_preco")),
                Txt(v.value("guia")), Txt(v.value("cod_dig")), Txt(v.value("cod_vend")), SqlTexto(forma),
                Txt(v.value("cartao")), Txt(v.value("parcela")), Txt(v.value("autorizacao_cc")),
                Txt(v.value("imei")), SqlTexto(v.value("tipo_venda").toString().trimmed()),
                Num(v.value("desconto"), 9), Num(v.value("valor_frete"), 2) };
            if (nivelCabecalho())
                args << SqlTexto(kAplicativo);
            return QStringLiteral("select numero from ")
                + (nivelCabecalho() ? QStringLiteral("app_nota_publ_insert_v2")
                                    : QStringLiteral("app_nota_publ_insert"))
                + u'(' + args.join(u',') + QStringLiteral(") into vnumero;");
        };
        tipo.registra = [this](const Linha& v, qint64 numero, QString* e) {
            return Numera(v, numero, EhVerdade(v.value("recebimento"), "S"), e);
        };
        return Cabecalhos(vendas, tipo, erro);
    }

    // 8. Sale items.
    bool ItensVendas(QString* erro)
    {
        QVector<Linha> linhas;
        if (!LeLinhas(db_,
                QStringLiteral(
                    "SELECT a.* FROM pedidos_itens a inner join pedidos b on (b.pedido_id=a.pedido_id and "
                    "b.tipo='V') WHERE a.enviar is not null"),
                &linhas, erro))
            return false;
        p_.IniciaPasso(int(linhas.size()));
        p_.RegistraContagem(QStringLiteral("itens orçamentos: "), linhas.size(), Contagem::Incluido);
        QVector<ChamadaBloco> chamadas;
        for (const Linha& l : linhas)
            chamadas.append({ QStringLiteral("EXECUTE PROCEDURE app_itens_nf_saida_insert(")
                    + SqlInteiro(l.value("enviar").toLongLong()) + u',' + Txt(l.value("cod_prod")) + u','
                    + Txt(l.value("tamanho")) + u',' + Num(l.value("quant_ped"), 4) + u','
                    + Num(l.value("preco"), 4) + u',' + Txt(l.value("obs")) + QStringLiteral(");"),
                LimpaItem(l), ChaveLinha(l) });
        return EnviaLinhas(chamadas, QStringLiteral("Incluir Itens Nota_publ"), false, erro);
    }

    // 9. Sale colours. A sale's colour line takes the goods from the stock at once, and the back
    // office marks the product changed on its stock's change: these blocks' key is the product.
    bool CoresVendas(QString* erro)
    {
        QVector<Linha> linhas;
        if (!LeLinhas(db_,
                QStringLiteral(
                    "SELECT a.* FROM pedidos_cores a inner join pedidos b on (b.pedido_id=a.pedido_id and "
                    "b.tipo='V') WHERE a.enviar is not null "),
                &linhas, erro))
            return false;
        p_.IniciaPasso(int(linhas.size()));
        p_.RegistraContagem(QStringLiteral("cores orçamentos: "), linhas.size(), Contagem::Incluido);
        const QString proc = nivelLinhas()
            ? QStringLiteral("EXECUTE PROCEDURE app_itens_saida_cor_insert_v2(")
            : QStringLiteral("EXECUTE PROCEDURE app_itens_saida_cor_insert(");
        QVector<ChamadaBloco> chamadas;
        for (const Linha& l : linhas)
            chamadas.append({ proc + SqlInteiro(l.value("enviar").toLongLong()) + u','
                    + Txt(l.value("cod_prod")) + u',' + Txt(l.value("cod_cor")) + u','
                    + Txt(l.value("tamanho")) + u',' + Num(l.value("quant"), 4)
                    + (nivelLinhas() ? u',' + reserva_.id() : QString()) + QStringLiteral(");"),
                LimpaCor(l), l.value("cod_prod").toString() });
        return EnviaLinhas(chamadas, QStringLiteral("Incluir Itens Nota_publ cores"), true, erro);
    }

    // 10. Receipts of sales paid on the spot, one block per sale.
    bool Recebimentos(QString* erro)
    {
        QVector<Linha> linhas;
        if (!LeLinhas(db_,
                QStringLiteral(
                    "SELECT * FROM pedidos WHERE tipo = 'V' and recebimento='S' and (enviar_receb is not "
                    "null and enviar_receb='S')"),
                &linhas, erro))
            return false;
        p_.IniciaPasso(int(linhas.size()));
        p_.RegistraContagem(QStringLiteral("recebimentos: "), linhas.size(), Contagem::Incluido);
        for (const Linha& r : linhas) {
            const QString numero = SqlInteiro(r.value("numero").toLongLong());
            const QString bloco = QStringList { QStringLiteral("Execute block as"),
                QStringLiteral(" declare vid_baixa int;"), QStringLiteral(" begin "),
                QStringLiteral("select id_baixa from app_recebimentos_insert(") + Data(r.value("data")) + u','
                    + Txt(r.value("cod_cli")) + u',' + Txt(r.value("cod_dig")) + u',' + Txt(r.value("imei"))
                    + QStringLiteral(",1) into vid_baixa;"),
                QStringLiteral("EXECUTE PROCEDURE app_tit_receb_insert(vid_baixa,") + numero
                    + QStringLiteral(");"),
                QStringLiteral("EXECUTE PROCEDURE app_cheques_nota_publ_insert(vid_baixa,") + numero
                    + QStringLiteral(");"),
                QStringLiteral("end") }
                                      .join(kCrLf);
            QString msg;
            if (!remoto::ExecFB(dm_, &msg, bloco, 5000)) {
                *erro = QStringLiteral("Recebimentos ")
                    + (msg.isEmpty() ? QStringLiteral("O servidor não aceitou o recebimento.") : msg);
                return false;
            }
            if (EnvioInterrompidoAgora()) {
                *erro = TextoEnvioInterrompido();
                return false;
            }
            if (!ExecutaLocais(db_,
                    { { QStringLiteral("update pedidos set enviar_receb=null where pedido_id=:id"),
                        { { QStringLiteral("id"), r.value("pedido_id") } } } },
                    erro))
                return false;
            p_.AvancaPasso();
        }
        return true;
    }

    // 11. Quantities on pending back-office orders.
    bool Pendentes(QString* erro)
    {
        if (dm_.BASE_DADOS == u'S') {
            if (db_.exec(QStringLiteral("delete from pedido_pend "), erro))
                return true;
            *erro = CabecalhoGravacaoLocal() + *erro;
            return false;
        }
        if (!nivelLinhas())
            return true;
        TabelaResultado t;
        QString msg;
        remoto::OpenFB(dm_, &t, &msg,
            QStringLiteral(
                "select A.cod_prod,A.cod_cor cor, A.tamanho, sum(A.quant) quant from "
                "itens_pedido_pendente A INNER JOIN PEDIDO C ON (C.NUMERO=A.NUMERO) WHERE c.flag_feira is "
                "distinct from 'S' group by 1,2,3 order by 1,2,3"),
            120000);
        if (!msg.isEmpty())
            return true; // a failed read leaves the table as it was
        p_.IniciaPasso(int(t.linhas.size()));
        p_.RegistraContagem(QStringLiteral("Pedidos Pendentes: "), t.linhas.size(), Contagem::Atualizado);
        Bloco b = BlocoDe(
            QStringLiteral("INSERT OR REPLACE INTO pedido_pend (cod_prod, cor, tamanho, quant, flag)    "
                           "VALUES (:COD_PROD, :COR, :TAMANHO, :QUANT, :FLAG)"),
            { { QStringLiteral("COR"), TipoParametro::Inteiro },
                { QStringLiteral("QUANT"), TipoParametro::Real } });
        Fixa(&b, QStringLiteral("FLAG"), QStringLiteral("S"));
        if (GravaBloco(
                db_, t, b, p_, erro,
                [this](
                    QString* e) { return db_.exec(QStringLiteral("update pedido_pend set flag = 'N' "), e); },
                [this](QString* e) {
                    return db_.exec(QStringLiteral("delete from pedido_pend where flag = 'N' "), e);
                }))
            return true;
        *erro = CabecalhoGravacaoLocal() + *erro;
        return false;
    }

    TDMConta& dm_;
    Db& db_;
    QString* email_;
    ProgressoSync& p_;
    ReservaEstoque reserva_;
};

} // namespace

QString EnviaPedidos(TDMConta& dm, QString* pedidos_email, ProgressoSync& progresso)
{
    Envio envio(dm, pedidos_email, progresso);
    return envio.Executa();
}

} // namespace vendas
