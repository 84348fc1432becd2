-- Central directory (MySQL in production, MariaDB in the demo): which back-office server,
-- port and database file belong to each company and branch, the company's names and CNPJ, and
-- its photo addresses and e-mail. The middleware reads it with a SELECT-only account.
CREATE DATABASE IF NOT EXISTS central CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
USE central;

CREATE TABLE IF NOT EXISTS ips_filiais (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  empresa INT NOT NULL,
  filial INT NOT NULL,
  descricao VARCHAR(8),
  ip VARCHAR(100),
  arquivo VARCHAR(255),
  porta VARCHAR(5),
  fiscal VARCHAR(1),
  ip_local VARCHAR(100),
  KEY ips_filiais_empresa (empresa, filial)
);

CREATE TABLE IF NOT EXISTS export_produtos_notas_filiais (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  empresa INT NOT NULL,
  filial INT NOT NULL,
  nome VARCHAR(50),
  cnpj VARCHAR(18),
  KEY export_cnpj (cnpj)
);

CREATE TABLE IF NOT EXISTS aluguel (
  codigo INT NOT NULL PRIMARY KEY,
  path_fotos VARCHAR(255),
  path_fotos_local VARCHAR(255),
  email VARCHAR(100)
);
