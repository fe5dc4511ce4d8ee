#!/usr/bin/env bash
# Richtet auf einem Debian-Rechner den Praxisserver (PostgreSQL) für
# KeloProfessional ein und sagt am Ende, was an jedem Arbeitsplatz unter
# Optionen › Datenbanken einzutragen ist. Aufruf als root; --help erklärt alles.
#
# Das Kennwort steht nie auf einer Befehlszeile und in keinem Protokoll: es wird
# abgefragt (oder erzeugt, oder von der Standardeingabe gelesen), hier zu einem
# SCRAM-SHA-256-Prüfwert verrechnet, und nur dieser geht an den Server.
set -euo pipefail

hilfe() {
  cat <<'EOF'
Aufruf: praxisserver-einrichten.sh --netz ADRESSBEREICH [Optionen]

Richtet PostgreSQL als Praxisserver für KeloProfessional ein (als root):
  - installiert das Paket "postgresql", wenn es fehlt, und nimmt dessen Cluster
    (oder mit --cluster-dir einen eigenen, z. B. zum Ausprobieren),
  - legt die Anmelderolle und die Datenbank der Praxis an (UTF-8, Sortierung
    C.UTF-8: die Reihenfolge der Namen legt das Programm selbst fest),
  - legt die Rollen des Programms an (kelo_praxisinhaber, kelo_therapeut,
    kelo_empfang) und macht die Anmelderolle zu ihrem Mitglied,
  - lässt die Arbeitsplätze des angegebenen Netzes mit Kennwort
    (scram-sha-256) zu und lauscht im Netz,
  - und gibt aus, was an jedem Arbeitsplatz einzutragen ist.

Optionen:
  --netz BEREICH         Netz der Arbeitsplätze, z. B. 192.168.1.0/24 (Pflicht)
  --datenbank NAME       Name der Datenbank (Vorgabe: kelopraxis)
  --benutzer NAME        Anmelderolle der Arbeitsplätze (Vorgabe: kelo)
  --port NUMMER          Anschluss des Servers (Vorgabe: der des Clusters, sonst 5432)
  --kennwort-erzeugen    ein zufälliges Kennwort erzeugen und einmal anzeigen
  --kennwort-aus-stdin   das Kennwort von der Standardeingabe lesen (eine Zeile)
  --cluster-dir ORDNER   statt des Clusters des Systems einen eigenen in ORDNER
                         anlegen bzw. nehmen (läuft als Benutzer postgres)
  --help                 diese Hilfe

Ohne --kennwort-... wird das Kennwort zweimal verdeckt abgefragt.
Ein zweiter Aufruf ändert nichts Vorhandenes außer dem Kennwort.
EOF
}

fehler() {
  echo "Fehler: $*" >&2
  exit 1
}

netz=""
datenbank=kelopraxis
benutzer=kelo
port=""
kennwortart=fragen
clusterdir=""
while [ $# -gt 0 ]; do
  case "$1" in
  --help | -h) hilfe; exit 0 ;;
  --netz) netz=${2:?}; shift 2 ;;
  --datenbank) datenbank=${2:?}; shift 2 ;;
  --benutzer) benutzer=${2:?}; shift 2 ;;
  --port) port=${2:?}; shift 2 ;;
  --kennwort-erzeugen) kennwortart=erzeugen; shift ;;
  --kennwort-aus-stdin) kennwortart=stdin; shift ;;
  --cluster-dir) clusterdir=${2:?}; shift 2 ;;
  --kennwort | --password) fehler "Das Kennwort gehört nicht auf die Befehlszeile (dort sehen es alle Benutzer des Rechners); --kennwort-aus-stdin nehmen." ;;
  *) fehler "Unbekannte Angabe „$1“ (siehe --help)." ;;
  esac
done

[ "$(id -u)" -eq 0 ] || fehler "Bitte als root aufrufen (sudo $0 …)."
[ -n "$netz" ] || fehler "Bitte mit --netz das Netz der Arbeitsplätze angeben, z. B. --netz 192.168.1.0/24."
# Namen gehen als Bezeichner in SQL: nur Kleinbuchstaben, Ziffern und _.
for name in "$datenbank" "$benutzer"; do
  [[ "$name" =~ ^[a-z_][a-z0-9_]{0,62}$ ]] || fehler "„$name“ ist kein zulässiger Name (Kleinbuchstaben, Ziffern, _)."
done
[[ "$netz" =~ ^[0-9a-fA-F:.]+/[0-9]{1,3}$ ]] || fehler "„$netz“ ist kein Netz in der Form 192.168.1.0/24."
[ -z "$port" ] || [[ "$port" =~ ^[0-9]{2,5}$ ]] || fehler "„$port“ ist kein Anschluss."

# --- das Kennwort --------------------------------------------------------------
case "$kennwortart" in
stdin)
  IFS= read -r kennwort || true
  ;;
erzeugen)
  kennwort=$(LC_ALL=C tr -dc 'A-HJ-NP-Za-km-z2-9' </dev/urandom | head -c 20)
  ;;
fragen)
  IFS= read -r -s -p "Kennwort für „$benutzer“: " kennwort; echo
  IFS= read -r -s -p "Kennwort wiederholen: " wiederholt; echo
  [ "$kennwort" = "$wiederholt" ] || fehler "Die beiden Kennwörter sind verschieden."
  ;;
esac
[ ${#kennwort} -ge 12 ] || fehler "Das Kennwort muss mindestens 12 Zeichen lang sein."

# Der SCRAM-SHA-256-Prüfwert, wie ihn der Server speichert: das Kennwort selbst
# verlässt dieses Skript nie.
pruefwert=$(KELO_KENNWORT="$kennwort" python3 - <<'EOF'
import base64, hashlib, hmac, os, unicodedata
pw = unicodedata.normalize("NFKC", os.environ["KELO_KENNWORT"]).encode()
salt = os.urandom(16)
salted = hashlib.pbkdf2_hmac("sha256", pw, salt, 4096)
client = hmac.new(salted, b"Client Key", "sha256").digest()
server = hmac.new(salted, b"Server Key", "sha256").digest()
b64 = lambda b: base64.b64encode(b).decode()
print(f"SCRAM-SHA-256$4096:{b64(salt)}${b64(hashlib.sha256(client).digest())}:{b64(server)}")
EOF
) || fehler "python3 fehlt (apt-get install python3): es rechnet den Prüfwert des Kennworts."

# --- der Cluster ------------------------------------------------------------
dienstbenutzer=postgres
id -u "$dienstbenutzer" >/dev/null 2>&1 || {
  [ -z "$clusterdir" ] || fehler "Der Benutzer postgres fehlt (er kommt mit dem Paket postgresql)."
}
als_postgres() { runuser -u "$dienstbenutzer" -- "$@"; }

if [ -z "$clusterdir" ] && ! command -v pg_lsclusters >/dev/null; then
  echo "Installiere PostgreSQL …"
  DEBIAN_FRONTEND=noninteractive apt-get install -y postgresql >/dev/null
fi

bin=""
for kandidat in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  [ -x "$kandidat/initdb" ] && [ -x "$kandidat/pg_ctl" ] && { bin=$kandidat; break; }
done
[ -n "$bin" ] || fehler "Die Programme von PostgreSQL fehlen (apt-get install postgresql)."

if [ -n "$clusterdir" ]; then
  port=${port:-5432}
  socket=$clusterdir
  if [ ! -f "$clusterdir/data/PG_VERSION" ]; then
    mkdir -p "$clusterdir"
    chown "$dienstbenutzer" "$clusterdir"
    chmod 700 "$clusterdir"
    als_postgres "$bin/initdb" -D "$clusterdir/data" -U postgres --auth-local=peer --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$clusterdir/initdb.log" 2>&1 \
      || { cat "$clusterdir/initdb.log" >&2; fehler "initdb ist fehlgeschlagen."; }
  fi
  neustart() {
    if [ -f "$clusterdir/data/postmaster.pid" ]; then
      als_postgres "$bin/pg_ctl" -D "$clusterdir/data" -w -m fast stop >/dev/null
    fi
    als_postgres "$bin/pg_ctl" -D "$clusterdir/data" -w -l "$clusterdir/server.log" \
      -o "-p $port -k $clusterdir" start >/dev/null || { cat "$clusterdir/server.log" >&2; fehler "Der Server startet nicht."; }
  }
  [ -f "$clusterdir/data/postmaster.pid" ] || neustart
else
  read -r version cluster clusterport _ < <(pg_lsclusters -h | head -n 1) \
    || fehler "Das Paket postgresql hat keinen Cluster angelegt (pg_createcluster 15 main --start)."
  port=${port:-$clusterport}
  [ "$port" = "$clusterport" ] || fehler "Der Cluster $version/$cluster lauscht auf $clusterport, nicht auf $port."
  socket=/var/run/postgresql
  neustart() { pg_ctlcluster "$version" "$cluster" restart; }
  pg_ctlcluster "$version" "$cluster" start 2>/dev/null || true
fi

sql() { als_postgres psql -X -q -v ON_ERROR_STOP=1 -h "$socket" -p "$port" -U postgres "$@"; }

# --- Rollen, Datenbank, Kennwort -------------------------------------------
# Das Kennwort (als Prüfwert) kommt über die Standardeingabe, nicht über die
# Befehlszeile; protokolliert wird diese Sitzung nicht.
KELO_PRUEFWERT="$pruefwert" sql -d postgres <<EOF
SET log_statement = 'none';
SET log_min_error_statement = 'panic';
SET log_min_duration_statement = -1;
\getenv pruefwert KELO_PRUEFWERT
SELECT NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '$benutzer') AS neu \gset
\if :neu
CREATE ROLE $benutzer LOGIN;
\endif
ALTER ROLE $benutzer LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD :'pruefwert';
DO \$\$ DECLARE r text; BEGIN
  FOREACH r IN ARRAY ARRAY['kelo_praxisinhaber', 'kelo_therapeut', 'kelo_empfang'] LOOP
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = r) THEN EXECUTE format('CREATE ROLE %I NOLOGIN', r); END IF;
    EXECUTE format('GRANT %I TO %I', r, '$benutzer');
  END LOOP;
END \$\$;
SELECT NOT EXISTS (SELECT FROM pg_database WHERE datname = '$datenbank') AS neu \gset
\if :neu
CREATE DATABASE $datenbank OWNER $benutzer ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8' TEMPLATE template0;
\endif
EOF

# Der gemeinsame Teil des Schemas, den nur der Verwalter anlegen darf; den Rest
# legt das Programm selbst an (als Eigentümer der Datenbank).
sql -d "$datenbank" <<EOF
REVOKE ALL ON DATABASE $datenbank FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE $datenbank TO $benutzer;
CREATE SCHEMA IF NOT EXISTS kelo AUTHORIZATION $benutzer;
CREATE EXTENSION IF NOT EXISTS citext SCHEMA kelo;
GRANT USAGE ON SCHEMA kelo TO kelo_praxisinhaber, kelo_therapeut, kelo_empfang;
EOF

# --- Zugang aus dem Netz ------------------------------------------------------
hba=$(sql -d postgres -At -c "SHOW hba_file")
zeile="host    $datenbank    $benutzer    $netz    scram-sha-256"
if ! grep -qF -- "$zeile" "$hba"; then
  printf '# KeloProfessional: die Arbeitsplätze der Praxis\n%s\n' "$zeile" >>"$hba"
fi
lauscht=$(sql -d postgres -At -c "SHOW listen_addresses")
sql -d postgres -c "ALTER SYSTEM SET password_encryption = 'scram-sha-256'"
if [ "$lauscht" != "*" ]; then
  sql -d postgres -c "ALTER SYSTEM SET listen_addresses = '*'"
  neustart
else
  sql -d postgres -c "SELECT pg_reload_conf()" >/dev/null
fi

# --- was an den Arbeitsplätzen einzutragen ist ---------------------------------
adresse=$(hostname -I 2>/dev/null | awk '{print $1}')
adresse=${adresse:-$(hostname -f 2>/dev/null || hostname)}
cat <<EOF

Der Praxisserver ist eingerichtet. An jedem Arbeitsplatz unter Optionen › Datenbanken eintragen:

  Datenquelle:  Praxisserver (PostgreSQL)
  Server:       $adresse
  Port:         $port
  Datenbank:    $datenbank
  Benutzer:     $benutzer
EOF
if [ "$kennwortart" = erzeugen ]; then
  cat <<EOF
  Kennwort:     $kennwort

Das Kennwort wird nur jetzt angezeigt; bitte sicher aufbewahren.
EOF
else
  echo "  Kennwort:     das eben eingegebene"
fi
cat <<EOF

Beim ersten Verbinden legt das Programm die Tabellen der Praxis an. Zugelassen
sind Arbeitsplätze aus $netz; die Firewall muss den Anschluss $port durchlassen.
EOF
