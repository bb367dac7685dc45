-- wrk script: PUT /api/v2/users/default/state with the ten-line state form of ten_lines.form and the
-- bearer token from $TOKEN.
local file = assert(io.open(os.getenv("BENCH_DIR") .. "/ten_lines.form"))
wrk.method = "PUT"
wrk.body = file:read("*l")
file:close()
wrk.headers["Authorization"] = "Bearer " .. os.getenv("TOKEN")
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["AppVersion"] = "1.0"

local report = dofile(os.getenv("BENCH_DIR") .. "/report.lua")
done = report
