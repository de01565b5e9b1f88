#!/usr/bin/env bash
# A two-namespace lab for the network helper's tunnel tests: the client namespace, where the helper
# runs, and the server namespace with the tunnel's far end, an HTTP origin and a DNS server behind it.
# Nothing is added to the machine's own namespace.
#   netns_lab.sh up <id> <wireguard-go|awg> <work dir> <www dir> [tun peer program]
#   netns_lab.sh down <id>
set -euo pipefail
cmd=$1 id=$2
C=snc$id V=sns$id
# wireguard-go's control sockets live in one folder for all namespaces: each lab's device has its own name.
W=wgs$id
if [ "$cmd" = down ]; then
  for ns in "$C" "$V"; do
    if ip netns pids "$ns" >/dev/null 2>&1; then
      for pid in $(ip netns pids "$ns"); do kill "$pid" 2>/dev/null || true; done
      ip netns del "$ns" 2>/dev/null || true
    fi
  done
  exit 0
fi
kind=$3 work=$4 www=$5 peer=${6:-}
umask 077
ip netns add "$C"
ip netns add "$V"
ip link add "va$id" type veth peer name "vb$id"
ip link set "va$id" netns "$C"
ip link set "vb$id" netns "$V"
ip -n "$C" addr add 10.160.0.1/30 dev "va$id"
ip -n "$V" addr add 10.160.0.2/30 dev "vb$id"
for ns in "$C" "$V"; do ip -n "$ns" link set lo up; done
ip -n "$C" link set "va$id" up
ip -n "$V" link set "vb$id" up
cd "$work"
wg genkey > s.key; wg pubkey < s.key > s.pub; wg genkey > c.key; wg pubkey < c.key > c.pub
hex() { base64 -d < "$1" | od -An -tx1 -v | tr -d ' \n'; }

awg=""
if [ "$kind" = awg ]; then
  awg="Jc = 4
Jmin = 40
Jmax = 90
S1 = 33
S2 = 47
H1 = 1020304
H2 = 2030405
H3 = 3040506
H4 = 4050607
I1 = <b 0x53564e30><r 12><c><t>"
  cat > peer.settings <<EOS
private_key=$(hex s.key)
listen_port=51820
jc=4
jmin=40
jmax=90
s1=33
s2=47
h1=1020304
h2=2030405
h3=3040506
h4=4050607
public_key=$(hex c.pub)
allowed_ip=10.161.0.2/32
allowed_ip=fd60::2/128
EOS
  ip netns exec "$V" "$peer" "$W" peer.settings < <(sleep infinity) > peer.log 2>&1 &
else
  ip netns exec "$V" wireguard-go -f "$W" > peer.log 2>&1 &
fi
for _ in $(seq 400); do ip -n "$V" link show "$W" >/dev/null 2>&1 && break; sleep 0.05; done
if [ "$kind" != awg ]; then
  ip netns exec "$V" wg set "$W" listen-port 51820 private-key s.key peer "$(cat c.pub)" allowed-ips 10.161.0.2/32,fd60::2/128
fi
ip -n "$V" addr add 10.161.0.1/24 dev "$W"
ip -n "$V" addr add fd60::1/64 dev "$W" nodad
ip -n "$V" link set "$W" mtu 1420 up
ip netns exec "$V" python3 -m http.server 8080 --bind 10.161.0.1 --directory "$www" > http.log 2>&1 &
ip netns exec "$V" python3 -m http.server 8080 --bind fd60::1 --directory "$www" > http6.log 2>&1 &
ip netns exec "$V" dnsmasq --no-daemon --no-resolv --no-hosts --listen-address=10.161.0.1 --bind-interfaces \
  --address=/origin.test/10.161.0.1 --pid-file= > dns.log 2>&1 &
cat > client.conf <<EOC
[Interface]
PrivateKey = $(cat c.key)
Address = 10.161.0.2/32, fd60::2/128
DNS = 10.161.0.1
MTU = 1420
$awg

[Peer]
PublicKey = $(cat s.pub)
Endpoint = 10.160.0.2:51820
AllowedIPs = 10.161.0.0/24, fd60::/64
EOC
# Ready when the origin answers inside the server namespace.
for _ in $(seq 100); do
  ip netns exec "$V" bash -c "exec 3<>/dev/tcp/10.161.0.1/8080 && exec 4<>/dev/tcp/fd60::1/8080" 2>/dev/null && break
  sleep 0.05
done
echo "$C $V"
