-- wrk script: GET /api/v2/users/me with the bearer token from $TOKEN.
wrk.method = "GET"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("TOKEN")
wrk.headers["AppVersion"] = "1.0"

local report = dofile(os.getenv("BENCH_DIR") .. "/report.lua")
done = report
