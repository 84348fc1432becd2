/*
 * Sets up the product working data: an empty result table with the product columns and a photo
 * queue built from the data module's photo address and last reachability check.
 */
#include "app/ui/DadosProduto.h"

#include "app/uDMConta.h"
#include "order/Catalogo.h"

namespace vendas {

TDadosProduto::TDadosProduto(TDMConta& dm, QObject* pai)
    : QObject(pai)
    , FDMemTableProdutos(TabelaProdutos())
    , Fotos(std::make_unique<FilaFotos>(dm.url_fotos, dm.ult_check, dm.ult_result_port))
{
    setObjectName(QStringLiteral("DadosProduto"));
}

TDadosProduto::~TDadosProduto() = default;

} // namespace vendas
