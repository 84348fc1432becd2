/*
 * Copies the stored settings row into the data module, then asks the central directory about the
 * company and branch named there. The local part must run first: it opens the database and fills
 * dm.Configuracao, which supplies the arguments of the directory part. Only the local part can
 * make the load fail; directory trouble is reported in ResultadoCarga.
 */
#include "app/uDMConta_Configuracoes.h"

#include "app/uDMConta.h"
#include "store/Configuracoes.h"
#include "store/Dispositivo.h"

namespace vendas {

bool CarregaConfiguracoesLocal(TDMConta& dm, QString* erro)
{
    if (!dm.Conecta(erro))
        return false;

    // Read into a local record, so a failed read leaves dm.Configuracao and the running state
    // untouched.
    RegistroConfiguracoes r;
    if (!Configuracoes::Le(dm.db, &r, erro))
        return false;
    dm.Configuracao = r;

    SessionState& e = dm.estado;
    // A file that missed a migration lacks these columns: the running values stay as they were.
    if (r.empenho_ped)
        e.empenha = *r.empenho_ped == QLatin1String("S");
    if (r.tam_antigos)
        e.VAR_TAM_ANTIGOS = *r.tam_antigos;
    if (r.cor_antigos)
        e.VAR_COR_ANTIGOS = *r.cor_antigos;
    dm.cpf_repr = r.cpf_representante;
    e.UsuarioLogin = Configuracoes::UsuarioAtivo(r.usuario_login_ativo);
    dm.BASE_DADOS = Configuracoes::Edicao(r.base_dados);
    // A null seller becomes 0 here, not the -1 that SessionState starts with.
    e.AtendenteLogin = r.vendedor_id.isNull() ? 0 : r.vendedor_id.toInt();
    e.AtendenteNome = r.vendedor_nome;
    e.tipo_usuario = r.tipo_usuario;

    // Once the identifier is filled, later loads in the same run skip this block.
    if (e.IdDispositivo.isEmpty()) {
        e.IdDispositivo = Dispositivo::Identificador();
        e.AppVersao = Dispositivo::VersaoAplicativo();
        const Dispositivo::Descricao d = Dispositivo::LeDescricao();
        e.Dispositivo = d.Dispositivo;
        e.OSNome = d.OSNome;
        e.Plataforma = d.Plataforma;
        e.Versao = d.Versao;
        e.Idioma = d.Idioma;
        e.SistemaOperacional = d.SistemaOperacional;
    }

    dm.DefineEmpresaFilial(r.empresa, r.filial);
    return true;
}

ResultadoCarga ConsultaDiretorio(TDMConta& dm, const QVariant& empresa, const QVariant& filial)
{
    ResultadoCarga c;
    // Held over both reads and the copying below, so another operation that takes this lock cannot
    // replace the branch texts halfway.
    std::lock_guard trava(dm.servidor->Trava());
    dm.servidor->BuscarDadosMySQL(dm);
    c.erroDiretorio = dm.servidor->BuscarDadosFirebird(dm, empresa, filial);
    // The branch lookup alone decides this; the text returned by BuscarDadosMySQL is not used.
    c.offline = !c.erroDiretorio.isEmpty();
    c.filialLida = !c.offline && dm.filialLida;
    if (c.filialLida) {
        c.nome = dm.NomeFilial;
        c.descricao = dm.DescricaoFilial;
    }
    return c;
}

bool CarregaConfiguracoes(TDMConta& dm, ResultadoCarga* resultado, QString* erro)
{
    if (!CarregaConfiguracoesLocal(dm, erro))
        return false;
    const ResultadoCarga c = ConsultaDiretorio(dm, dm.Configuracao.empresa, dm.Configuracao.filial);
    if (resultado)
        *resultado = c;
    return true;
}

} // namespace vendas
