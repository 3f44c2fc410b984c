// The site's own scripts as Node imports them: copied once to a folder of
// their own that says they are ES modules.
//
//   const {pictureLayout} = await siteModule(site, 'monitor.js');

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

let folder = null;

export async function siteModule(site, name) {
  if (folder === null) {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vistador-site-modules-'));
    for (const file of fs.readdirSync(site))
      if (file.endsWith('.js')) fs.copyFileSync(path.join(site, file), path.join(folder, file));
    fs.writeFileSync(path.join(folder, 'package.json'), JSON.stringify({type: 'module'}));
    process.on('exit', () => fs.rmSync(folder, {recursive: true, force: true}));
  }
  return import(pathToFileURL(path.join(folder, name)));
}
