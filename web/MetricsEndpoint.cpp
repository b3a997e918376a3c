/*
 * Builds the Prometheus text exposition from one ServerOverview. Writer appends each family's HELP
 * and TYPE lines followed by its samples; Label escapes label values and Number prints every
 * value. MetricsResponse reads a fresh overview for each scrape and sends the text with the
 * format's content type.
 */
#include "web/MetricsEndpoint.h"

#include <cstdio>

#include "base/AppTitle.h"
#include "engine/records/DeliveryArchive.h"

namespace zz {
namespace {

std::string Label(const std::string& value) {
    std::string out;
    for (const char c : value) {
        // Backslash, double quote and newline must be escaped inside a quoted label value, so a"b
        // becomes a\"b.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Number(double value) {
    char buf[64];
    // Seventeen significant digits let any double read back as the same value, and integers still
    // print plainly, e.g. 42.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

class Writer {
public:
    // Called once per family, before that family's samples, because the format groups samples
    // under their HELP and TYPE lines.
    void Family(const char* name, const char* type, const char* help) {
        text_ +=
            std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    }
    void Sample(const std::string& name, const std::string& labels, double value) {
        text_ += name + (labels.empty() ? "" : "{" + labels + "}") + " " + Number(value) + "\n";
    }
    void Histogram(const char* name, const char* help, const zz::Histogram& histogram) {
        Family(name, "histogram", help);
        const std::string base = name;
        // Writes one bucket line per bound, its le label printed like any value, with the count
        // taken as Histogram holds it.
        for (std::size_t n = 0; n < zz::Histogram::kBounds.size(); ++n) {
            Sample(base + "_bucket", "le=\"" + Number(zz::Histogram::kBounds[n]) + "\"",
                   static_cast<double>(histogram.buckets[n]));
        }
        // The +Inf bucket covers every observation, so its value is the count.
        Sample(base + "_bucket", "le=\"+Inf\"", static_cast<double>(histogram.count));
        Sample(base + "_sum", "", histogram.sum);
        Sample(base + "_count", "", static_cast<double>(histogram.count));
    }
    // Callable only on an rvalue, and it moves the text out; hence std::move(out).Text() below.
    std::string Text() && { return std::move(text_); }

private:
    std::string text_;
};

}  // namespace

std::string MetricsText(const ServerOverview& overview) {
    const FactsSnapshot& facts = overview.facts;
    Writer out;
    out.Family("zavuzada_database_up", "gauge", "1 when the job table answered this scrape.");
    out.Sample("zavuzada_database_up", "", overview.databaseAnswered ? 1 : 0);
    // Without a database answer the job families are left out rather than reported as 0, and
    // database_up shows why.
    if (overview.databaseAnswered) {
        out.Family("zavuzada_jobs", "gauge", "Jobs in VEX_JOB per state.");
        for (const auto& [state, count] : overview.jobs.jobsPerState) {
            out.Sample("zavuzada_jobs", "state=\"" + Label(state) + "\"",
                       static_cast<double>(count));
        }
        out.Family("zavuzada_oldest_waiting_job_seconds", "gauge",
                   "Age of the oldest ejsIdle or ejsDone job; 0 while none waits.");
        out.Sample("zavuzada_oldest_waiting_job_seconds", "",
                   overview.jobs.oldestWaitingSeconds.value_or(0));
    }
    out.Family("zavuzada_deliveries_total", "counter",
               "Delivery attempts per destination and result since the start.");
    for (const auto& [destination, counts] : facts.destinations) {
        // Each destination yields three samples that differ only in the result label.
        const std::string to = "destination=\"" + Label(destination) + "\",result=";
        out.Sample("zavuzada_deliveries_total", to + "\"sent\"", static_cast<double>(counts.sent));
        out.Sample("zavuzada_deliveries_total", to + "\"failed\"",
                   static_cast<double>(counts.failed));
        out.Sample("zavuzada_deliveries_total", to + "\"retrying\"",
                   static_cast<double>(counts.retrying));
    }
    out.Histogram("zavuzada_generation_seconds", "Time a job's generation took.", facts.generation);
    out.Histogram("zavuzada_delivery_seconds", "Time a job's delivery attempt took.",
                  facts.delivery);
    out.Family("zavuzada_last_delivery_timestamp_seconds", "gauge",
               "Unix time of the last job sent by this server; 0 for none.");
    out.Sample("zavuzada_last_delivery_timestamp_seconds", "",
               static_cast<double>(facts.lastDelivery.value_or(0)));
    out.Family("zavuzada_worker_active", "gauge",
               "1 while this server holds the lease and runs the jobs.");
    // A role that is neither Active nor Standby gives 0 on both gauges.
    out.Sample("zavuzada_worker_active", "", facts.role == WorkerRole::Active ? 1 : 0);
    out.Family("zavuzada_worker_standby", "gauge",
               "1 while another live server runs the jobs and this one stands by.");
    out.Sample("zavuzada_worker_standby", "", facts.role == WorkerRole::Standby ? 1 : 0);
    out.Family("zavuzada_generator_children_started_total", "counter",
               "Generator child processes started since the start.");
    out.Sample("zavuzada_generator_children_started_total", "",
               static_cast<double>(facts.generatorChildren));
    out.Family("zavuzada_open_incidents", "gauge", "Alert incidents not yet ended.");
    out.Sample("zavuzada_open_incidents", "", static_cast<double>(facts.openIncidents.size()));
    out.Family("zavuzada_archive_bytes", "gauge",
               "Bytes of the kept copies of deliveries, as the last prune counted them.");
    out.Sample("zavuzada_archive_bytes", "", static_cast<double>(KeptBytes()));
    out.Family("zavuzada_build_info", "gauge", "The program's version.");
    // The value is always 1, and the version travels in the label.
    out.Sample("zavuzada_build_info", "version=\"" + Label(GetFileVersionString()) + "\"", 1);
    return std::move(out).Text();
}

HttpResponse MetricsResponse() {
    HttpResponse response;
    response.contentType = "text/plain; version=0.0.4; charset=utf-8";
    response.body = MetricsText(ReadServerOverview());
    return response;
}

}  // namespace zz
