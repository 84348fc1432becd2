#include "app/uDMConta_Configuracoes.h"

#include "app/uDMConta.h"
#include "store/Configuracoes.h"
#include "store/Dispositivo.h"

namespace vendas {

bool CarregaConfiguracoes(TDMConta& dm, ResultadoCarga* resultado, QString* erro)
{
    if (!dm.Conecta(erro))
        return false;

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
    e.AtendenteLogin = r.vendedor_id.isNull() ? 0 : r.vendedor_id.toInt();
    e.AtendenteNome = r.vendedor_nome;
    e.tipo_usuario = r.tipo_usuario;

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

    ResultadoCarga c;
    dm.servidor->BuscarDadosMySQL(dm);
    c.erroDiretorio = dm.servidor->BuscarDadosFirebird(dm, r.empresa, r.filial);
    c.offline = !c.erroDiretorio.isEmpty();
    if (resultado)
        *resultado = c;
    return true;
}

} // namespace vendas
