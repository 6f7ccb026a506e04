#!/usr/bin/env node
// Writes what the automation endpoint's schema (app/automation/schema/automation.json) makes: the wire
// types of testing/index.d.ts and the endpoint's tables in docs/testing.md, each between its two marks.
// With --check it writes nothing and exits with 1, naming the files, when either is not what the
// schema makes (a CTest check runs it so).
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const schemaPath = 'app/automation/schema/automation.json';
const schema = JSON.parse(readFileSync(join(root, schemaPath), 'utf8'));
// A member written { name, use } is the shared member of that name.
const resolved = members => (members ?? []).map(member => {
  const whole = member.use ? { ...schema.members[member.use], name: member.name } : member;
  return whole.members ? { ...whole, members: resolved(whole.members) } : whole;
});
for (const route of schema.routes) {
  route.members = resolved(route.members);
  route.query = resolved(route.query);
}
const note = `made from ${schemaPath} by scripts/generate-from-schema.mjs: edit the schema, not this`;

// A type written in the schema, as TypeScript: a string is TypeScript already, an object lists members.
function typeText(type) {
  if (typeof type === 'string') return type;
  const members = Object.entries(type).map(([name, inner]) => `${name}: ${typeText(inner)}`);
  return `{ ${members.join('; ')} }`;
}

function memberType(member) {
  if (typeof member.enum === 'string') return member.enum;
  if (member.enum) return member.enum.map(value => JSON.stringify(value).replaceAll('"', "'")).join(' | ');
  if (member.members) return `{ ${member.members.map(m => `${m.name}?: ${memberType(m)}`).join('; ')} }`;
  return { string: 'string', number: 'number', boolean: 'boolean', object: 'Record<string, unknown>',
           point: 'Point', any: 'unknown' }[member.type];
}

function requestType(route) {
  const members = [...(route.members ?? []), ...(route.query ?? [])];
  if (!members.length) return 'Record<string, never>';
  return `{ ${members.map(m => `${m.name}${m.required ? '' : '?'}: ${memberType(m)}`).join('; ')} }`;
}

function answerType(answers) {
  return answers === 'image/png' ? 'Uint8Array' : typeText(answers);
}

function typings() {
  const lines = [`// --- ${note} block ---`];
  lines.push(`export type Role =\n  | ${schema.roles.map(role => `'${role}'`).join(' | ')};`);
  for (const [name, type] of Object.entries(schema.types)) {
    if (typeof type === 'string') {
      lines.push(`export type ${name} = ${type};`);
      continue;
    }
    lines.push(`export interface ${name} {`);
    for (const [member, inner] of Object.entries(type)) {
      const note = schema.notes[`${name}.${member.replace(/\?$/, '')}`];
      if (note) lines.push(`  /** ${note} */`);
      lines.push(`  ${member}: ${typeText(inner)};`);
    }
    lines.push('}');
  }
  lines.push(`interface EventBase { ${Object.entries(schema.eventBase).map(([n, t]) => `${n}: ${t}`).join('; ')} }`);
  const event = ([type, members]) => `{ type: '${type}'${Object.entries(members).map(([n, t]) => `; ${n}: ${typeText(t)}`).join('')} }`;
  const grouped = new Set(Object.values(schema.eventGroups).flat());
  lines.push('export type LumoEvent = EventBase & (');
  for (const entry of Object.entries(schema.events).filter(([type]) => !grouped.has(type))) lines.push(`  | ${event(entry)}`);
  for (const group of Object.keys(schema.eventGroups)) lines.push(`  | ${group}`);
  lines.push(');');
  lines.push("export type EventType = LumoEvent['type'];");
  for (const [group, types] of Object.entries(schema.eventGroups)) {
    lines.push(`export type ${group} =`);
    for (const type of types) lines.push(`  | ${event([type, schema.events[type]])}`);
    lines[lines.length - 1] += ';';
  }
  lines.push('/** Every route of the endpoint: what it takes (body members and query items) and what it answers. */');
  lines.push('export interface Routes {');
  for (const route of schema.routes)
    lines.push(`  '${route.method} ${route.path}': { request: ${requestType(route)}; answer: ${answerType(route.answers)} };`);
  lines.push('}');
  lines.push(`// --- end of the block the schema makes ---`);
  return lines.join('\n');
}

function limits(member) {
  const said = [];
  if (member.required) said.push('required');
  if (typeof member.enum === 'string') said.push(schema.types[member.enum].replaceAll('|', 'or'));
  else if (member.enum) said.push(member.enum.map(value => `\`${JSON.stringify(value)}\``).join(' or '));
  if (member.integer) said.push('whole');
  if (member.min !== undefined || member.max !== undefined)
    said.push(`${member.min ?? '…'} to ${member.max ?? '…'}${member.clamp ? ', clamped' : ''}`);
  if (member.minLength) said.push('not empty');
  if (member.onScreen || member.type === 'point') said.push('on the screen');
  if (member.format === 'regex') said.push('a regular expression');
  if (member.default !== undefined) said.push(`${member.default} by default`);
  return said.length ? ` (${said.join(', ')})` : '';
}

function membersText(route) {
  const members = (route.members ?? []).map(m => `\`${m.name}\` ${memberType(m).replaceAll('|', '\\|')}${limits(m)}`);
  const query = (route.query ?? []).map(m => `\`?${m.name}=\`${limits(m)}`);
  const rules = (route.rules ?? []).map(rule => {
    const [kind] = Object.keys(rule).filter(key => ['anyOf', 'oneOf', 'atMostOne', 'allOrNone'].includes(key));
    const words = { anyOf: 'at least one of', oneOf: 'exactly one of', atMostOne: 'at most one of', allOrNone: 'all or none of' };
    return `${words[kind]} ${rule[kind].join(', ')}`;
  });
  return [...members, ...query, ...rules].join('; ') || '—';
}

function tables() {
  const lines = [`<!-- ${note} table -->`, '| route | takes | answers | does |', '|---|---|---|---|'];
  for (const route of schema.routes) {
    const held = route.held ? ' (held)' : '';
    const answers = route.answers === 'image/png' ? 'a PNG' : `\`${answerType(route.answers).replaceAll('|', '\\|')}\``;
    lines.push(`| \`${route.method} ${route.path}\`${held} | ${membersText(route)} | ${answers} | ${route.does} |`);
  }
  lines.push('', '| event | members |', '|---|---|');
  for (const [type, members] of Object.entries(schema.events))
    lines.push(`| \`${type}\` | ${Object.entries(members).map(([n, t]) => `\`${n}\` ${typeText(t).replaceAll('|', '\\|')}`).join(', ')} |`);
  lines.push('', `Roles: ${schema.roles.map(role => `\`${role}\``).join(', ')}.`);
  lines.push('<!-- end of the table the schema makes -->');
  return lines.join('\n');
}

// The text between the first and the last line of the block, both included, replaced by the block.
function replaced(text, block, file) {
  const [first] = block.split('\n');
  const last = block.split('\n').at(-1);
  const start = text.indexOf(first);
  const end = text.indexOf(last, start);
  if (start < 0 || end < 0) throw new Error(`${file} has no block made from the schema (${first})`);
  return text.slice(0, start) + block + text.slice(end + last.length);
}

const check = process.argv.includes('--check');
const stale = [];
for (const [file, block] of [['testing/index.d.ts', typings()], ['docs/testing.md', tables()]]) {
  const path = join(root, file);
  const text = readFileSync(path, 'utf8');
  const made = replaced(text, block, file);
  if (made === text) continue;
  if (check) stale.push(file);
  else writeFileSync(path, made);
}
if (stale.length) {
  console.error(`Not what ${schemaPath} makes: ${stale.join(', ')}; run node scripts/generate-from-schema.mjs.`);
  process.exit(1);
}
