-- wrk script: PUT /api/v2/users/default/state with a ten-line state form and the bearer token from $TOKEN.
local lines = { "Junkcoin", "NEM", "Komodo", "Neo", "Litecoin", "Monero", "Dash", "Ethereum", "Bitcoin_Cash", "Bitcoin" }
local fields = {
  "state%5Bbtc_coof%5D=412.5", "state%5Bbtc_magnitude%5D=3",
  "state%5Busd_coof%5D=17.25", "state%5Busd_magnitude%5D=4",
  "state%5Blifetime_btc_coof%5D=1.75", "state%5Blifetime_btc_magnitude%5D=4",
  "state%5Bleaderboard_btc_coof%5D=950.0", "state%5Bleaderboard_btc_magnitude%5D=3",
  "state%5Binvestors_coof%5D=12.0", "state%5Binvestors_magnitude%5D=1",
  "state%5Bevent_id%5D=0",
}
local m = "state%5Bminers%5D%5B%5D%5B"
for i, name in ipairs(lines) do
  table.insert(fields, m .. "miner_type%5D=" .. name)
  table.insert(fields, m .. "is_active%5D=true")
  table.insert(fields, m .. "rig_count%5D=" .. (i * 25))
  table.insert(fields, m .. "level%5D=" .. (i % 4))
  table.insert(fields, m .. "is_auto%5D=" .. (i < 8 and "true" or "false"))
  table.insert(fields, m .. "started_at%5D=1700000000")
  table.insert(fields, m .. "position%5D=" .. (i - 1))
end

wrk.method = "PUT"
wrk.body = table.concat(fields, "&")
wrk.headers["Authorization"] = "Bearer " .. os.getenv("TOKEN")
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["AppVersion"] = "1.0"

local report = dofile(os.getenv("BENCH_DIR") .. "/report.lua")
done = report
