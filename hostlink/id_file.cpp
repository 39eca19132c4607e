#include "hostlink/id_file.h"

namespace vantorel {

std::string readIdText(std::FILE* file) {
    std::string id;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (static_cast<signed char>(c) < 32) break;
        id.push_back(static_cast<char>(c));
    }
    return id;
}

}  // namespace vantorel
