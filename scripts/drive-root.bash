# Builds a drive root for the service on the embedded default: the machine
# configuration file, an SQLite common database that lists the stores and
# SQLite store databases that the service user can log in to, pointing at the
# stand-in rewards platform on 127.0.0.1. Sourced by scripts/demo and
# bench/pass_cpu from the top of the repository.

drive_root_me=${0##*/}

# Installs the sqlite3 shell when it is missing: it builds the databases and
# lets you query them afterwards.
need_sqlite3() {
  command -v sqlite3 >/dev/null && return
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "$drive_root_me: installing sqlite3"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends sqlite3 >/dev/null
}

# standin_start LOG: starts build/platform-standin on a free port of 127.0.0.1
# with its output in LOG and sets standin_pid and base_url.
standin_start() {
  build/platform-standin --port 0 >"$1" 2>&1 &
  standin_pid=$!
  base_url=""
  for _ in $(seq 50); do
    base_url=$(sed -n 's/^platform-standin listening on \(http:[^,]*\),.*/\1/p' "$1")
    [[ -n $base_url ]] && return
    sleep 0.1
  done
  echo "$drive_root_me: the stand-in platform did not start:" >&2
  cat "$1" >&2
  return 1
}

standin_stop() {
  [[ -n ${standin_pid:-} ]] || return 0
  kill "$standin_pid" 2>/dev/null || true
  wait "$standin_pid" 2>/dev/null || true
}

# The first and last day of the month `offset` months from today's, as SQL text.
drive_root_period() {
  local first
  first=$(date -d "$(date +%Y-%m-01) $1 month" +%Y-%m-%d)
  echo "'$(date -d "$first" +%Y/%m/%d)', '$(date -d "$first +1 month -1 day" +%Y/%m/%d)'"
}

# The schema of one kind of database: "common" or "store".
drive_root_schema() {
  cat "schema/$1.sql"
}

# drive_root_common ROOT INTERVAL STORE...: the machine configuration file
# below ROOT/drive_c and ROOT/common.db, which lists every STORE
# ("co:branch:name") with its database ROOT/stores/store-co-branch.db and a
# polling interval of INTERVAL seconds.
drive_root_common() {
  local root=$1 interval=$2
  shift 2
  local config="$root/drive_c/Program Files/Common Files/Microsoft Shared/MSHelp16"
  mkdir -p "$root/stores" "$config"
  cat >"$config/MSHelp16.cnf" <<EOF
[Common]
Connector=SQLite
Host=$root/
DBName=common.db
User=demo
Pswd=demo
EOF

  local services="" settings="" store co br name
  for store in "$@"; do
    IFS=: read -r co br name <<<"$store"
    services+="${services:+,
}  ('CORVANE', 'OTSVR', 'OTSVR', '$co', '$br', '$root/stores/', 'store-$co-$br.db', 'demo', 'demo', 'SQLite', $interval)"
    settings+="${settings:+,
}  ('$co', '$br', 'OTSVR', '$name')"
  done
  {
    drive_root_schema common
    cat <<EOF
INSERT INTO vcMainMenu (PgmName, DisplayName) VALUES ('crvORVSvr', 'Orvanta Rewards Upload Service');
INSERT INTO vcSvrCategory (Suite, SvrCatCode, SvrCatDesc) VALUES ('CORVANE', 'OTSVR', 'Orvanta Rewards Upload');
INSERT INTO vcVersions (PgmName, Version, Description) VALUES ('crvORVSvr', '1.00.00', 'Orvanta Rewards Upload Service');
INSERT INTO vcSysParmControl (Suite, ParmType, ModCode, ParmNo, ParmName, DefaultValue) VALUES
  ('CORVANE', 'C', '', 40, 'Cost Decimals', '2'),
  ('CORVANE', 'C', '', 69, 'Default Bank', ''),
  ('CORVANE', 'C', '', 76, 'Default Cash Account', 'CASH'),
  ('CORVANE', 'M', 'GLG', 28, 'Sub Accounts', 'N'),
  ('CORVANE', 'M', 'GLG', 29, 'Account Length', '4'),
  ('CORVANE', 'M', 'GLG', 30, 'Sub Account Length', '0'),
  ('CORVANE', 'M', 'SYS', 211, 'Rewards Base URL', ''),
  ('CORVANE', 'M', 'SYS', 212, 'Rewards User Name', ''),
  ('CORVANE', 'M', 'SYS', 213, 'Rewards Password', ''),
  ('CORVANE', 'M', 'SYS', 214, 'Rewards Platform Type', ''),
  ('CORVANE', 'M', 'SYS', 215, 'Rewards Partner Number', '');
INSERT INTO vcServices (Suite, SvrCatCode, SvrName, DefCO, DefBranch, LocDBHost, LocDBDBase, LocDBUser, LocDBPswd,
                        LocDBConnector, RunInterval0) VALUES
$services;
INSERT INTO vcSettings (DefCo, DefBranch, SvrCatCode, DisplayName) VALUES
$settings;
EOF
  } | sqlite3 "$root/common.db"
}

# drive_root_store ROOT CO BRANCH NAME: ROOT/stores/store-CO-BRANCH.db with
# the service user PELDRA, the company and branch, the accounting periods
# around today, the default bank and the rewards parameters that point at
# $base_url; the statements on standard input follow in the same transaction.
drive_root_store() {
  local root=$1 co=$2 br=$3 name=$4
  {
    drive_root_schema store
    cat <<EOF
BEGIN;
INSERT INTO SysUser (UserCode, UserGroup, UserPswd, Status, UserName, DefCO, DefBranch)
  VALUES ('PELDRA', 'ADMIN', 'PELDRA', 'A', 'Rewards Service', '$co', '$br');
INSERT INTO SysUserGroup (CO, UserGroup, GroupName) VALUES ('$co', 'ADMIN', 'Service users');
INSERT INTO SysUserComp (UserCode, CO, Branch) VALUES ('PELDRA', '$co', '$br');
INSERT INTO SysCompany (CO, COName) VALUES ('$co', 'Demo Retail');
INSERT INTO SysBranch (CO, Branch, BRName) VALUES ('$co', '$br', '$name');
INSERT INTO SYSAP (CO, AP, FromDate, ToDate, APOpen, APActive) VALUES
  ('$co', 1, $(drive_root_period -1), 'Y', 'Y'),
  ('$co', 2, $(drive_root_period 0), 'Y', 'Y'),
  ('$co', 3, $(drive_root_period 1), 'N', 'N');
INSERT INTO GLGBankMaster (CO, BankCode, BankName, BranchCode, BankAccNo)
  VALUES ('$co', 'B01', 'Store Bank', '250655', '62000000001');
INSERT INTO SYSParameter (CO, Branch, ModCode, UserCode, ParamNo, ParamName, ParamValue) VALUES
  ('$co', '', '', '', 40, 'Cost Decimals', '2'),
  ('$co', '', '', '', 69, 'Default Bank', 'B01'),
  ('$co', '$br', 'SYS', '', 211, 'Rewards Base URL', '$base_url'),
  ('$co', '$br', 'SYS', '', 212, 'Rewards User Name', 'demo-user'),
  ('$co', '$br', 'SYS', '', 213, 'Rewards Password', 'demo-pass'),
  ('$co', '$br', 'SYS', '', 214, 'Rewards Platform Type', 'POS'),
  ('$co', '$br', 'SYS', '', 215, 'Rewards Partner Number', 'PARTNER01');
EOF
    cat
    echo "COMMIT;"
  } | sqlite3 "$root/stores/store-$co-$br.db"
}
