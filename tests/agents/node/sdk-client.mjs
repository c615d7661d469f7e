// The official TypeScript SDK's client against Lumivane's tool server.
// Usage: node sdk-client.mjs <url> <key> <tool>
// Prints one JSON line: the tools listed and the tool's result with the key, then what happens without it.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [url, key, tool] = process.argv.slice(2);

async function session(headers) {
  const client = new Client({ name: "lumivane-sdk-test", version: "1.0.0" });
  const transport = new StreamableHTTPClientTransport(new URL(url), { requestInit: { headers } });
  await client.connect(transport);
  return client;
}

const report = {};
const client = await session({ Authorization: `Bearer ${key}` });
report.server = client.getServerVersion();
report.tools = (await client.listTools()).tools.map((t) => t.name);
report.result = await client.callTool({ name: tool, arguments: { text: "hello" } });
await client.close();

try {
  await session({});
  report.keyless = "connected";
} catch (error) {
  report.keyless = String(error && error.message ? error.message : error);
}
console.log(JSON.stringify(report));
