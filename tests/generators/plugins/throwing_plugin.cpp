// Test plugins written in C++ whose GenerateDoc throws: an exception class of
// the plugin's own (PLUGIN_THROW_OWN), or one derived from std::exception.
#include <stdexcept>

#include "sdk/zavuzada_plugin.h"

namespace faktura {

struct PluginFault {
    int code;
};

class PluginFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace faktura

ZZ_PLUGIN_EXPORT void GenerateDoc(TGenerateInfo* /*info*/) {
#if defined(PLUGIN_THROW_OWN)
    throw faktura::PluginFault{7};
#else
    throw faktura::PluginFailure("brak danych kontrahenta");
#endif
}
