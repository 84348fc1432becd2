-- Sample back office: helper functions shared by the procedures.
-- The app sends every argument as a quoted text; an absent value arrives as '' (and a birth
-- date as 30.12.1899). These turn such texts into typed values, absent ones into NULL.

SET TERM ^;

CREATE FUNCTION APP_TXT (T VARCHAR(1000)) RETURNS VARCHAR(1000)
AS
BEGIN
  RETURN NULLIF(TRIM(T), '');
END^

CREATE FUNCTION APP_INT (T VARCHAR(40)) RETURNS INTEGER
AS
BEGIN
  T = NULLIF(TRIM(T), '');
  IF (T IS NULL OR UPPER(T) = 'NULL') THEN RETURN NULL;
  RETURN CAST(T AS INTEGER);
END^

CREATE FUNCTION APP_NUM (T VARCHAR(40)) RETURNS NUMERIC(18,9)
AS
BEGIN
  T = NULLIF(TRIM(T), '');
  IF (T IS NULL OR UPPER(T) = 'NULL') THEN RETURN NULL;
  RETURN CAST(T AS NUMERIC(18,9));
END^

-- 'dd.mm.yyyy', 'dd.mm.yyyy hh:nn:ss[.zzz]', 'yyyy-mm-dd' or 'yyyy-mm-ddThh:nn:ss' to a
-- time stamp; '' and the zero date of the app's date system give NULL.
CREATE FUNCTION APP_DATA_HORA (T VARCHAR(40)) RETURNS TIMESTAMP
AS
DECLARE R TIMESTAMP;
BEGIN
  T = NULLIF(TRIM(T), '');
  IF (T IS NULL OR UPPER(T) = 'NULL') THEN RETURN NULL;
  R = CAST(REPLACE(T, 'T', ' ') AS TIMESTAMP);
  IF (CAST(R AS DATE) = DATE '1899-12-30') THEN RETURN NULL;
  RETURN R;
END^

CREATE FUNCTION APP_DATA (T VARCHAR(40)) RETURNS DATE
AS
BEGIN
  RETURN CAST(APP_DATA_HORA(T) AS DATE);
END^

-- The "since" date of the download procedures: an empty text means everything.
CREATE FUNCTION APP_DESDE (T VARCHAR(40)) RETURNS DATE
AS
BEGIN
  RETURN COALESCE(APP_DATA(T), DATE '1900-01-01');
END^

CREATE FUNCTION SO_DIGITOS (T VARCHAR(40)) RETURNS VARCHAR(40)
AS
DECLARE I INTEGER = 1;
DECLARE C CHAR(1);
DECLARE R VARCHAR(40) = '';
BEGIN
  IF (T IS NULL) THEN RETURN NULL;
  WHILE (I <= CHAR_LENGTH(T)) DO
  BEGIN
    C = SUBSTRING(T FROM I FOR 1);
    IF (C BETWEEN '0' AND '9') THEN R = R || C;
    I = I + 1;
  END
  RETURN R;
END^

-- Salted, iterated digest of a password's upper-case form. Firebird 3 has no cryptographic hash
-- in SQL; HASH() is a 64-bit hash, iterated here so that a stolen table is not read at once.
-- A real back office keeps its users in its own (stronger) scheme.
CREATE FUNCTION SENHA_DIGEST (SAL VARCHAR(32), SENHA VARCHAR(60)) RETURNS VARCHAR(32)
AS
DECLARE I INTEGER = 0;
DECLARE H VARCHAR(40);
BEGIN
  H = CAST(HASH(SAL || '|' || UPPER(SENHA)) AS VARCHAR(40));
  WHILE (I < 2000) DO
  BEGIN
    H = CAST(HASH(SAL || H || UPPER(SENHA) || I) AS VARCHAR(40));
    I = I + 1;
  END
  RETURN H;
END^

-- Folder name of a classification under the photo address: characters that cannot be in a file
-- name become '_'.
CREATE FUNCTION PASTA_CLASSE (T VARCHAR(50)) RETURNS VARCHAR(50)
AS
BEGIN
  RETURN REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(T,
    '*', '_'), '|', '_'), '\', '_'), ':', '_'), '"', '_'), '<', '_'), '>', '_'), '?', '_'), '/', '_');
END^

-- EAN-13 of a 12-digit text (the check digit appended).
CREATE FUNCTION EAN13 (T VARCHAR(12)) RETURNS VARCHAR(13)
AS
DECLARE I INTEGER = 1;
DECLARE S INTEGER = 0;
BEGIN
  WHILE (I <= 12) DO
  BEGIN
    S = S + CAST(SUBSTRING(T FROM I FOR 1) AS INTEGER) * CASE WHEN MOD(I, 2) = 0 THEN 3 ELSE 1 END;
    I = I + 1;
  END
  RETURN T || MOD(10 - MOD(S, 10), 10);
END^

SET TERM ;^
