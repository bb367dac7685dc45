-- Shared wrk "done" hook: one machine-readable line with the rate, the p99 latency and the failures.
return function(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local failed = summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout
  io.write(string.format("RESULT requests=%d requests_per_second=%.0f p50_ms=%.3f p99_ms=%.3f failed=%d\n",
    summary.requests, summary.requests / seconds, latency:percentile(50) / 1000, latency:percentile(99) / 1000, failed))
end
