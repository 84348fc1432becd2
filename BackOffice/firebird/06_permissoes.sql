-- Sample back office: the app's own Firebird account, VENDAS_APP, neither the database's owner
-- nor SYSDBA. It may call the procedures the app calls and read the few tables the app reads
-- directly; it writes only the stock reservations and an order's editing token. It holds no DDL
-- right and nothing on any other table. docs/deploy.md lists the same grants for a company.
--
-- The back office's own procedures, functions, triggers and views hold the rights on what they use
-- (read from RDB$DEPENDENCIES), so the app's account needs none on the tables behind them. Runs
-- last, as the owner, when every object exists.

SET TERM ^;

EXECUTE BLOCK AS
  DECLARE MODULO VARCHAR(63);
  DECLARE TIPO_MODULO SMALLINT;
  DECLARE OBJETO VARCHAR(63);
  DECLARE TIPO_OBJETO SMALLINT;
  DECLARE PARA VARCHAR(20);
  DECLARE SQL VARCHAR(300);
BEGIN
  FOR SELECT DISTINCT TRIM(RDB$DEPENDENT_NAME), RDB$DEPENDENT_TYPE, TRIM(RDB$DEPENDED_ON_NAME),
      RDB$DEPENDED_ON_TYPE
    FROM RDB$DEPENDENCIES
    WHERE RDB$DEPENDENT_TYPE IN (1, 2, 5, 15)
      AND RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$' AND RDB$DEPENDED_ON_NAME NOT STARTING WITH 'MON$'
    INTO :MODULO, :TIPO_MODULO, :OBJETO, :TIPO_OBJETO
  DO
  BEGIN
    PARA = CASE TIPO_MODULO WHEN 1 THEN 'VIEW' WHEN 2 THEN 'TRIGGER' WHEN 5 THEN 'PROCEDURE'
      ELSE 'FUNCTION' END;
    SQL = CASE TIPO_OBJETO
      WHEN 0 THEN 'GRANT ALL ON TABLE "' || OBJETO || '"'
      WHEN 1 THEN 'GRANT ALL ON TABLE "' || OBJETO || '"'
      WHEN 5 THEN 'GRANT EXECUTE ON PROCEDURE "' || OBJETO || '"'
      WHEN 15 THEN 'GRANT EXECUTE ON FUNCTION "' || OBJETO || '"'
      WHEN 14 THEN 'GRANT USAGE ON SEQUENCE "' || OBJETO || '"'
      WHEN 7 THEN 'GRANT USAGE ON EXCEPTION "' || OBJETO || '"'
    END;
    IF (SQL IS NOT NULL AND (OBJETO <> MODULO OR TIPO_OBJETO NOT IN (5, 15))) THEN
      EXECUTE STATEMENT SQL || ' TO ' || PARA || ' "' || MODULO || '"';
  END
END^

-- The app's account: what the app sends, and only that. A procedure missing from this edition or
-- level is skipped.
EXECUTE BLOCK AS
  DECLARE NOME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES
    WHERE TRIM(RDB$PROCEDURE_NAME) IN (
      'APP_EFETUA_LOGIN', 'GERA_TOKEN', 'CALCULAR_PESO_PED', 'APP_PEGA_CAMINHO_FOTO_COR_TAM',
      'ESTOQUE_DETALHADO_PROC_SO_OP',
      'APP_CLIENTES_SELECT', 'APP_PRODUTOS_SELECT', 'APP_CORES_SELECT', 'APP_CORES_PROD_SELECT',
      'APP_TAMANHO_PROD_SELECT', 'APP_ESTOQUE_DETALHADO_SELECT', 'APP_GUIAS_SELECT',
      'APP_TRANSPORTADORA_SELECT', 'APP_PRAZO_SELECT', 'APP_CLASS_PROD_SELECT', 'APP_GRUPO_PROD_SELECT',
      'APP_CLASSIF_PED_SELECT', 'APP_TIPO_VENDA_SELECT', 'APP_CARTAO_SELECT', 'APP_CARTAO_PARCELAS_SELECT',
      'APP_CLIENTES_INSERT', 'APP_CLIENTES_UPDATE',
      'APP_PEDIDO_INSERT', 'APP_PEDIDO_INSERT_V2', 'APP_ITENS_PEDIDO_INSERT', 'APP_ITENS_PEDIDO_INSERT_V2',
      'APP_CORES_PEDIDO_INSERT', 'APP_CORES_PEDIDO_INSERT_V2',
      'APP_NOTA_PUBL_INSERT', 'APP_NOTA_PUBL_INSERT_V2', 'APP_ITENS_NF_SAIDA_INSERT',
      'APP_ITENS_SAIDA_COR_INSERT', 'APP_ITENS_SAIDA_COR_INSERT_V2',
      'APP_RECEBIMENTOS_INSERT', 'APP_TIT_RECEB_INSERT', 'APP_CHEQUES_NOTA_PUBL_INSERT')
    INTO :NOME
  DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || NOME || '" TO USER VENDAS_APP';
END^

-- Tables and views the app reads directly: the settings and payment lists, barcodes, old sizes
-- and promotions, the pending items of the reservation check, the order histories and photos, and
-- the colour, size and stock tables whose row counts tell a sync that rows were deleted there.
-- A table missing from this edition is skipped.
EXECUTE BLOCK AS
  DECLARE NOME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
    WHERE TRIM(RDB$RELATION_NAME) IN (
      'AGENTE', 'PARAMETROS_DIV', 'FORMA_PAGTO', 'BANDEIRA', 'PARCELAS', 'CODIGO_BARRA_PROD',
      'TAMANHO_ANTIGOS', 'PROMOCAO', 'ITENS_PEDIDO_PENDENTE', 'PEDIDO', 'PEDIDO_STATUS', 'ITENS_PEDIDO',
      'CORES_PEDIDO', 'CORES', 'CLIENTES', 'PRODUTOS', 'CLASS_PROD', 'PRODUTOS_FOTOS', 'NFE',
      'NFE_NUM_PED_DEMAIS', 'CORES_PROD', 'TAMANHO_PROD', 'ESTOQUE_DETALHADO')
    INTO :NOME
  DO
    EXECUTE STATEMENT 'GRANT SELECT ON TABLE "' || NOME || '" TO USER VENDAS_APP';
END^

SET TERM ;^
COMMIT;

-- The only writes outside the procedures: the stock reservation (written, replaced and cleared
-- by the app) and the one-time token that opens an order in the web editor.
GRANT SELECT, INSERT, UPDATE, DELETE ON RESERVA_ESTOQUE TO USER VENDAS_APP;
GRANT UPDATE (TOKEN, DATA_TOKEN) ON PEDIDO TO USER VENDAS_APP;
