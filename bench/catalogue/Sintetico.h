#pragma once
// The synthetic device file of the catalogue benchmark: products (some sold by colour and size)
// with their colours, sizes and stock, saved orders, customers, and a working order.

#include <QRandomGenerator>
#include <QString>

namespace vendas {
class Db;
class Query;
} // namespace vendas

namespace bench {

inline constexpr int kProdutos = 100000;
inline constexpr int kProdutosGrade = 40000; // the first 40,000 are sold by colour and size
inline constexpr int kClientes = 20000;
inline constexpr int kRepresentantes = 50; // guia 1..50
inline constexpr int kCores = 6;
inline constexpr int kNumTamanhos = 8;
inline constexpr int kPedidos = 2000;
inline constexpr int kLinhasPedido = 20;
inline constexpr int kLinhasConta = 50;
inline constexpr int kCorSem = 999; // colour number that stands for "no colour"
inline constexpr const char* kTamSem = "UN";
inline constexpr const char* kTamanhos[kNumTamanhos] = { "PP", "P", "M", "G", "GG", "XG", "EG", "EGG" };

QString Codigo(int i); // product i
QString CodBarra(int i);
QString IdGlobal(int i);
QString Documento(int i); // customer i's CPF-shaped document
QString Cidade(int i); // customer i's state and city, as "UF|CIDADE"

// Prints where it failed; false.
bool Falhou(const QString& onde, const QString& erro);
bool Exec(vendas::Query& q, const char* onde);

// Products, colours, sizes, stock terms and saved orders, in one transaction.
bool MontaCatalogo(vendas::Db& db);
// kClientes customers (cliente_id 1..kClientes), in one transaction.
bool MontaClientes(vendas::Db& db);
// A working order of n lines over grid products.
bool MontaConta(vendas::Db& db, int linhas, QRandomGenerator& rnd);

} // namespace bench
