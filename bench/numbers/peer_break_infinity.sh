#!/usr/bin/env bash
# Measures break_infinity.js (Decimal add, sub, mul by a number and by a Decimal, lt, cmp, eq,
# toString) with Node, on the same kind of amounts as numbers_bench, and prints "operation ns_per_op" lines on stdout (details on stderr).
# The package is installed from the npm registry into a temporary folder that is removed at the
# end: a pinned version whose registry integrity hash must match the pinned one, with install
# scripts disabled.
set -euo pipefail

readonly PACKAGE="break_infinity.js"
readonly VERSION="2.2.0"
readonly INTEGRITY="sha512-Li+150FfqGDj4gcJrgEJatFAR0OmfZyZLBGFKSHgjWKqKgWRm7GA+OmSSHwDFqkdOOjoY+R8X/jyDX/9MQEjmA=="

if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
    echo "peer bench: node and npm are missing; installing Debian's nodejs and npm" >&2
    if [ "$(id -u)" -eq 0 ]; then
        apt-get install -y nodejs npm >&2 || { apt-get update >&2 && apt-get install -y nodejs npm >&2; }
    elif command -v sudo >/dev/null 2>&1; then
        sudo apt-get install -y nodejs npm >&2
    else
        echo "peer bench: run as root: apt-get install -y nodejs npm" >&2
        exit 1
    fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '{ "name": "idlerig-peer-bench", "version": "1.0.0", "private": true }\n' > package.json
npm install --no-audit --no-fund --ignore-scripts --save-exact --loglevel=error "$PACKAGE@$VERSION" >&2

actual="$(node -e 'const l = require("./package-lock.json"); process.stdout.write(l.packages["node_modules/'"$PACKAGE"'"].integrity)')"
if [ "$actual" != "$INTEGRITY" ]; then
    echo "peer bench: $PACKAGE@$VERSION has integrity $actual, expected $INTEGRITY; not running it" >&2
    exit 1
fi

cat > bench.js <<'JS'
const mod = require("break_infinity.js");
const Decimal = mod.default || mod;

// The same kind of data as numbers_bench: coefficients 1 ... 1000 at powers 1000^0 ... 1000^4,
// growth factors in pairs f, 1/f. A small seeded generator keeps runs alike.
let seed = 20240601;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const N = 1024, MASK = N - 1;
const values = [], factors = [], factorDecimals = [];
for (let i = 0; i < N; i++)
    values.push(new Decimal((1 + random() * 999) * Math.pow(1000, Math.floor(random() * 5))));
for (let i = 0; i < N; i += 2) {
    const f = 0.5 + random() * 1.5;
    factors.push(f, 1 / f);
}
for (const f of factors)
    factorDecimals.push(new Decimal(f));

let sink = 0;
function measure(name, round) {
    for (let i = 0; i < 200; i++) round(); // warm up the JIT
    let rounds = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0n;
    while (elapsed < 500000000n) {
        for (let i = 0; i < 50; i++) round();
        rounds += 50;
        elapsed = process.hrtime.bigint() - start;
    }
    const ns = Number(elapsed) / (rounds * N);
    console.log(`${name} ${ns.toFixed(3)}`);
    console.error(`${name.padEnd(10)} ${ns.toFixed(2).padStart(8)} ns/op`);
}

measure("add", () => { let acc = new Decimal(1e9); for (let i = 0; i < N; i++) acc = acc.add(values[i]); sink += acc.mantissa; });
measure("sub", () => { let acc = new Decimal(1e30); for (let i = 0; i < N; i++) acc = acc.sub(values[i]); sink += acc.mantissa; });
measure("mul", () => { let acc = new Decimal(1.5e9); for (let i = 0; i < N; i++) acc = acc.mul(factors[i]); sink += acc.mantissa; });
measure("mulDecimal", () => { let acc = new Decimal(1.5e9); for (let i = 0; i < N; i++) acc = acc.mul(factorDecimals[i]); sink += acc.mantissa; });
measure("lt", () => { let n = 0; for (let i = 0; i < N; i++) n += values[i].lt(values[(i + 7) & MASK]) ? 1 : 0; sink += n; });
measure("cmp", () => { let n = 0; for (let i = 0; i < N; i++) n += values[i].cmp(values[(i + 7) & MASK]); sink += n; });
measure("eq", () => { let n = 0; for (let i = 0; i < N; i++) n += values[i].eq(values[(i + 7) & MASK]) ? 1 : 0; sink += n; });
measure("toString", () => { let n = 0; for (let i = 0; i < N; i++) n += values[i].toString().length; sink += n; });
if (sink === 42) console.error("");
JS
echo "peer bench: node $(node --version), $PACKAGE@$VERSION" >&2
node bench.js
