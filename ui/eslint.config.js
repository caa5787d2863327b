import js from '@eslint/js';
import checkFile from 'eslint-plugin-check-file';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const screenAreas = ['floor', 'checkout', 'reports', 'admin', 'customers'];

// Imports flow one way: app -> screen areas -> shared (frame, data). No area reaches a sibling.
const zones = [
  ...['frame', 'data', ...screenAreas].map((target) => ({ target: `./${target}`, from: './app' })),
  ...['frame', 'data'].map((target) => ({ target: `./${target}`, from: screenAreas.map((a) => `./${a}`) })),
  { target: './data', from: './frame' },
  ...screenAreas.map((target) => ({
    target: `./${target}`,
    from: screenAreas.filter((a) => a !== target).map((a) => `./${a}`),
  })),
];

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'import-x': importX, 'check-file': checkFile, 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'import-x/no-restricted-paths': ['error', { zones }],
      'import-x/no-cycle': 'error',
      'check-file/filename-naming-convention': [
        'error',
        { '**/*.{ts,tsx,css}': 'KEBAB_CASE' },
        { ignoreMiddleExtensions: true },
      ],
      'check-file/folder-naming-convention': ['error', { '**/': 'KEBAB_CASE' }],
    },
    settings: { 'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js'] })] },
  },
  {
    files: ['vite.config.ts', 'eslint.config.js', 'build-roles.mjs'],
    languageOptions: { globals: globals.node },
  },
);
