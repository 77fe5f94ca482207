// Placeholder until the libpq store lands.
#include "records/postgres_store.h"

namespace records {
namespace {
class NoServer final : public Store {
public:
    explicit NoServer(std::string url) : url_(std::move(url)) {}
    Outcome Append(const Record&) override { return Fail(); }
    Outcome Query(const Filter&, std::vector<Record>&) override { return Fail(); }
    Outcome ReserveSerial(const SerialSeries&, const std::string&, uint64_t&) override { return Fail(); }
    std::string Name() const override { return url_; }
private:
    Outcome Fail() const { return {Status::Unreachable, url_ + ": no server store in this build"}; }
    std::string url_;
};
}  // namespace
std::unique_ptr<Store> OpenPostgresStore(const std::string& url) { return std::make_unique<NoServer>(url); }
bool IsServerUrl(const std::string& t) { return t.rfind("postgresql://", 0) == 0 || t.rfind("postgres://", 0) == 0; }
}  // namespace records
