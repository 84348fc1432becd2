// vendas-enlace: the slow-link proxy of the tests and benchmarks (Enlace.h; docs/rede.md).
//
//   vendas-enlace --destino 127.0.0.1:PORTA [--escuta 127.0.0.1:PORTA] [--perfil 3g|4g|direto]
//                 [--ida-volta-ms N] [--desce-kbps N] [--sobe-kbps N]
//                 [--falha-bytes N] [--falha-sentido desce|sobe|total] [--falha-vezes N]
//                 [--vida SEGUNDOS]

#include "Enlace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vendas::enlace;

namespace {

void Uso()
{
    std::fprintf(stderr,
        "uso: vendas-enlace --destino 127.0.0.1:PORTA [--escuta 127.0.0.1:PORTA] [--perfil 3g|4g|direto]\n"
        "                   [--ida-volta-ms N] [--desce-kbps N] [--sobe-kbps N]\n"
        "                   [--falha-bytes N] [--falha-sentido desce|sobe|total] [--falha-vezes N]\n"
        "                   [--vida SEGUNDOS]\n"
        "perfis: 3g = 300 ms de ida e volta, 1000 kbit/s descendo, 384 kbit/s subindo;\n"
        "        4g = 60 ms, 10000 kbit/s, 5000 kbit/s; direto = sem atraso nem limite.\n");
}

// Succeeds only when the whole text is one decimal number of at least `minimo`. On failure
// `*valor` keeps its old content.
bool Numero(const char* texto, long long minimo, long long* valor)
{
    char* fim = nullptr;
    const long long v = std::strtoll(texto, &fim, 10);
    // `fim == texto` means strtoll found no digits, and a character left at `fim` means trailing
    // text: "12x" stops at the x and is refused instead of being read as 12.
    if (!fim || *fim != '\0' || fim == texto || v < minimo)
        return false;
    *valor = v;
    return true;
}

bool HostPorta(const std::string& texto, std::string* host, int* porta)
{
    const auto doisPontos = texto.rfind(':');
    long long p = 0;
    if (doisPontos == std::string::npos || !Numero(texto.c_str() + doisPontos + 1, 0, &p) || p > 65535)
        return false;
    *host = texto.substr(0, doisPontos);
    *porta = int(p);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Configuracao cfg;
    bool temDestino = false;
    // Options are applied in the order given, straight into `cfg`, so a later one replaces what an
    // earlier one set: `--ida-volta-ms` after `--perfil` adjusts that profile.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null when the option is the last argument. `ok` then starts false, and the `ok &&` tests
        // keep the null from reaching the parsers.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        bool ok = v != nullptr;
        // A whole number of at least `minimo` for the option.
        auto inteiro = [&](long long minimo) { return ok && Numero(v, minimo, &n); };
        if (a == "--destino") {
            // Port 0 means "any free port" only when listening; a destination needs a real one.
            ok = ok && HostPorta(v, &cfg.destino, &cfg.portaDestino) && cfg.portaDestino > 0;
            temDestino = ok;
        } else if (a == "--escuta") {
            ok = ok && HostPorta(v, &cfg.escuta, &cfg.portaEscuta);
        } else if (a == "--perfil") {
            ok = ok && PerfilDoNome(v, &cfg.perfil);
        } else if (a == "--ida-volta-ms") {
            if ((ok = inteiro(0)))
                cfg.perfil.idaVoltaMs = int(n);
        } else if (a == "--desce-kbps") {
            // The option is in kbit/s and the profile in bit/s: 384 becomes 384000, and 0 stays 0,
            // no limit.
            if ((ok = inteiro(0)))
                cfg.perfil.desceBps = n * 1000;
        } else if (a == "--sobe-kbps") {
            if ((ok = inteiro(0)))
                cfg.perfil.sobeBps = n * 1000;
        } else if (a == "--falha-bytes") {
            if ((ok = inteiro(0)))
                cfg.falha.bytes = n;
        } else if (a == "--falha-vezes") {
            if ((ok = inteiro(0)))
                cfg.falha.vezes = int(n);
        } else if (a == "--vida") {
            // The minimum is 1 here, while the other numeric options take 0.
            if ((ok = inteiro(1)))
                cfg.vidaSegundos = int(n);
        } else if (a == "--falha-sentido") {
            // A std::string must not be built from a null pointer; the substitute for a missing
            // value matches none of the three names.
            const std::string s = v ? v : "";
            ok = s == "desce" || s == "sobe" || s == "total";
            cfg.falha.sentido = s == "sobe" ? SentidoFalha::Sobe
                : s == "total"              ? SentidoFalha::Total
                                            : SentidoFalha::Desce;
        } else {
            ok = false;
        }
        // Unknown options and bad or missing values all end here, before anything is started.
        if (!ok) {
            std::fprintf(
                stderr, "vendas-enlace: argumento inválido: %s%s%s\n", a.c_str(), v ? " " : "", v ? v : "");
            Uso();
            return 2;
        }
        // Skips the value just used; the loop's own increment then moves to the next option.
        ++i;
    }
    if (!temDestino) {
        Uso();
        return 2;
    }
    return Executa(cfg);
}
